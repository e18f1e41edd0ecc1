// Demo maker for the menus and pages: plays a short script of taps on named
// buttons headless while the input subsystem records, so that the demo tests
// replay it frame for frame. A level in between is played by replaying the
// touches of its own demo from the level's first frame on.
//
//   pagebot --scene World --script tools/demo_scripts/pack-buy.txt --out content/demos/World-pack-buy.rec
//           [--coins N] [--unlock KEY] [--ads-finish] [--size WxH]
//
// --coins puts N coins in the save record and --unlock sets a preference to 1
// before the scene loads; --ads-finish makes the stand-in's videos fill and
// run to their end. The demo tests prepare the same before replaying. --size
// lays the screens out for another window (1280x720 by default), for
// recordings that show the pages on a phone's screen.
//
// A script has one step per line ('#' starts a comment):
//   tap PATH       press and release the button at PATH once it is shown
//   wait SECONDS   let the game run
//   until PATH     wait until the object at PATH is shown
//   scene NAME     wait until the scene NAME is the active one
//   play FILE      replay the touches of FILE, a level's demo, from the next frame
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/render/render.h"
#include "engine/services/ad_stand_in.h"
#include "engine/services/ads.h"
#include "engine/ui/ui_rect.h"
#include "persistence/SaveManager.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int64_t kFinger = 7;
constexpr int kTimeout = 60 * 60;  // frames a step may wait

bool shown(engine::Engine& e, const std::string& path) {
  engine::Object* o = e.find(path);
  return o && o->activeInHierarchy();
}

engine::Vec2 centreOf(engine::Engine& e, const std::string& path) {
  engine::Object* o = e.find(path);
  auto* r = o ? o->getComponent<engine::UiRect>() : nullptr;
  if (!r) return {-1, -1};
  engine::Rect s = r->screenRect();
  return {s.x + s.w / 2, s.y + s.h / 2};
}

int usage() {
  std::fprintf(
      stderr,
      "usage: pagebot --scene NAME --script FILE --out FILE [--coins N] [--unlock KEY] [--ads-finish] [--size WxH]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scene, script, out;
  std::vector<std::string> unlocks;
  int coins = -1, width = 1280, height = 720;
  bool adsFinish = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool more = i + 1 < argc;
    if (a == "--scene" && more) scene = argv[++i];
    else if (a == "--script" && more) script = argv[++i];
    else if (a == "--out" && more) out = argv[++i];
    else if (a == "--coins" && more) coins = std::stoi(argv[++i]);
    else if (a == "--unlock" && more) unlocks.push_back(argv[++i]);
    else if (a == "--ads-finish") adsFinish = true;
    else if (a == "--size" && more) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width < 64 || height < 64) return usage();
    } else return usage();
  }
  if (scene.empty() || script.empty() || out.empty()) return usage();
  std::vector<std::vector<std::string>> steps;
  {
    std::ifstream in(script);
    if (!in) {
      std::fprintf(stderr, "pagebot: cannot read %s\n", script.c_str());
      return 2;
    }
    for (std::string line; std::getline(in, line);) {
      if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
      std::istringstream words(line);
      std::vector<std::string> step;
      for (std::string w; words >> w;) step.push_back(w);
      if (!step.empty()) steps.push_back(step);
    }
  }

  engine::EngineOptions opts;
  opts.headless = true;
  opts.echoLog = false;
  engine::Engine e(opts);
  auto* input = e.subsystem<engine::Input>();
  auto* render = engine::Render::of(e);
  if (!input || !render) return 2;
  render->useOffscreen(width, height);
  input->setWindowSize(width, height);
  if (adsFinish) {
    auto& b = engine::Ads::of(e)->standIn().behaviour;
    b.fill = true;
    b.end = engine::AdEnd::Finished;
  }
  for (auto& k : unlocks) e.prefs().setInt(k, 1);
  if (coins >= 0) {
    e.createObject("SaveManager").addComponent<Orlu::Data::SaveManager>();
    engine::runOneFrame(e, kFrame);
    Orlu::Data::SaveManager::Instance->state.coins = coins;
    Orlu::Data::SaveManager::Instance->UpdateStats();
  }
  if (!e.loadScene(scene)) {
    std::fprintf(stderr, "pagebot: cannot load %s\n", scene.c_str());
    return 2;
  }
  input->startRecording(out, scene);
  int64_t frame = 0;
  auto step = [&] {
    engine::runOneFrame(e, kFrame);
    ++frame;
  };
  auto waitFor = [&](auto done, const std::string& what) {
    for (int i = 0; i < kTimeout && !done(); ++i) step();
    if (!done()) {
      std::fprintf(stderr, "pagebot: frame %lld: gave up waiting for %s\n", static_cast<long long>(frame),
                   what.c_str());
      return false;
    }
    return true;
  };

  for (auto& s : steps) {
    const std::string& kind = s[0];
    const std::string arg = s.size() > 1 ? s[1] : std::string();
    if (kind == "wait") {
      int n = static_cast<int>(std::stof(arg) * 60 + 0.5f);
      for (int i = 0; i < n; ++i) step();
    } else if (kind == "until") {
      if (!waitFor([&] { return shown(e, arg); }, arg)) return 1;
    } else if (kind == "scene") {
      if (!waitFor([&] { return e.activeScene().name() == arg && !e.loading(); }, "scene " + arg)) return 1;
    } else if (kind == "tap") {
      if (!waitFor([&] { return shown(e, arg); }, arg)) return 1;
      std::printf("frame %lld: tap %s\n", static_cast<long long>(frame), arg.c_str());
      input->touchDown(kFinger, centreOf(e, arg));
      for (int i = 0; i < 4; ++i) step();
      input->touchUp(kFinger);
      step();
    } else if (kind == "play") {
      std::ifstream in(arg);
      if (!in) {
        std::fprintf(stderr, "pagebot: cannot read %s\n", arg.c_str());
        return 2;
      }
      std::string line;
      std::getline(in, line);
      const nlohmann::json head = nlohmann::json::parse(line);
      const float w = head["window"][0].get<float>(), h = head["window"][1].get<float>();
      const int64_t start = frame;
      for (; std::getline(in, line);) {
        nlohmann::json j = nlohmann::json::parse(line);
        if (!j.contains("f")) continue;
        const int64_t at = start + j["f"].get<int64_t>() - 1;
        while (frame < at) step();
        for (auto& ev : j["e"]) {
          const std::string k = ev[0].get<std::string>();
          if (k == "td") input->touchDown(ev[1].get<int64_t>() + 100, {ev[2].get<float>() * w, ev[3].get<float>() * h});
          else if (k == "tu") input->touchUp(ev[1].get<int64_t>() + 100);
        }
      }
      std::printf("frame %lld: played %s\n", static_cast<long long>(frame), arg.c_str());
    } else {
      std::fprintf(stderr, "pagebot: unknown step '%s'\n", kind.c_str());
      return 2;
    }
  }
  step();
  input->stopRecording();
  std::printf("pagebot: %lld frames recorded to %s\n", static_cast<long long>(frame), out.c_str());
  return 0;
}
