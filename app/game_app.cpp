#include "app/game_app.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/render/render.h"

namespace game {

int run(engine::Engine& e, const AppOptions& opt) {
  auto* input = e.subsystem<engine::Input>();
  std::string first = opt.scene;
  if (!opt.replayFile.empty()) {
    if (!input) {
      std::fprintf(stderr, "game: this build has no input to replay\n");
      return 2;
    }
    try {
      std::string recorded = input->startReplay(opt.replayFile, true);
      if (first.empty()) first = recorded;
    } catch (const std::exception& ex) {
      std::fprintf(stderr, "game: %s\n", ex.what());
      return 2;
    }
  }
  if (first.empty()) {
    if (e.buildList().empty()) {
      std::fprintf(stderr, "game: the build list (content/build.json) names no scene\n");
      return 2;
    }
    first = e.buildList()[0];
  }
  if (!e.loadScene(first)) {
    std::string names;
    for (const auto& n : e.buildList()) names += (names.empty() ? "" : ", ") + n;
    std::fprintf(stderr, "game: the scene '%s' is not in the build list; the scenes are: %s\n", first.c_str(),
                 names.c_str());
    return 2;
  }
  if (!opt.recordFile.empty() && input) {
    try {
      input->startRecording(opt.recordFile, first);
    } catch (const std::exception& ex) {
      std::fprintf(stderr, "game: %s\n", ex.what());
      return 2;
    }
  }
  if (auto* render = e.subsystem<engine::Render>())
    for (auto& s : opt.screenshots) render->requestScreenshot(s.frame, s.file);

  engine::DesktopOptions d;
  d.width = opt.width;
  d.height = opt.height;
  d.sizeGiven = opt.sizeGiven;
  d.windowPath = opt.windowPath;
  if (opt.headless && (opt.width != 1280 || opt.height != 720)) {
    if (auto* render = e.subsystem<engine::Render>()) {
      render->useOffscreen(opt.width, opt.height);
      if (input) input->setWindowSize(opt.width, opt.height);
    }
  }
  d.maxFrames = opt.frames > 0 ? static_cast<int>(opt.frames) : 0;
  int rc = 0;
  if (opt.headless) {
    // With no frame count the headless loop runs until the game quits (a replay's end).
    const int frames = opt.frames >= 0 ? static_cast<int>(opt.frames) : -1;
    if (frames != 0) {
      // The first frame ends by building the first scene; a script or a CI run
      // must see a scene that was refused, not a quiet run over nothing.
      rc = engine::runHeadless(e, 1, d);
      if (e.activeScene().name() != first) {
        std::fprintf(stderr, "game: the scene '%s' could not be built (see the messages above)\n", first.c_str());
        return 1;
      }
      if (frames != 1 && !e.quitRequested()) rc = engine::runHeadless(e, frames < 0 ? -1 : frames - 1, d);
    }
  } else if (opt.frames != 0) {
    rc = engine::runDesktop(e, d);
  }
  // A run too short to show its first scene still gives the pictures asked for.
  if (auto* render = e.subsystem<engine::Render>(); render && e.activeScene().name() == first)
    render->saveWaitingScreenshots();
  if (e.activeScene().name() != first && e.time().frameCount <= 1) {
    std::fprintf(stderr, "game: the scene '%s' could not be loaded\n", first.c_str());
    return 2;
  }
  if (input && input->recording()) input->stopRecording();
  return rc;
}

}  // namespace game
