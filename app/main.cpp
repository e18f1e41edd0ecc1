// The game's executable: parses the command line, opens the player's
// preferences, loads the first scene and runs the desktop or headless loop.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/install_paths.h"
#include "engine/services/device.h"
#include "engine/store/data_dir.h"
#include "engine/store/prefs_dump.h"
#include "engine/store/user_prefs.h"
#include "engine/platform/desktop.h"
#include "persistence/SaveHelper.h"
#include "progress/SceneCatalogue.h"

namespace {

// --help prints this text as it stands, line breaks included. The 1280x720 it names is the default
// in AppOptions, and game::run compares against the same two numbers, so the three change
// together.
const char* kUsage = R"(Usage: game [options]

  --scene NAME            start in the scene NAME instead of the first of the build list
  --headless              run without a window (fixed 1/60 s frames, nothing drawn or heard)
  --frames N              stop after N frames
  --content DIR           the content folder (default: the one installed with the game, else the
                          project's content/)
  --data-dir DIR          keep the preferences in DIR instead of the user's data folder
  --check-content         check every file under the content folder and exit
  --dump-scene            at exit, print the loaded scene as JSON
  --dump-prefs            print every preference with its value as JSON and exit
  --list-types            print every component type that content can name
  --record FILE           record the input of this run to FILE
  --replay FILE           replay the input recorded in FILE (starts in its scene, stops at its end)
  --screenshot-at F:FILE  write a PNG picture of frame F to FILE (may be given more than once)
  --size WxH              the window's (or the headless screen's) size in pixels; a window keeps
                          its last size and place otherwise (1280x720 at first), within the screen
  --renderer auto|software|accelerated
                          how the window is drawn: SDL's accelerated renderer, or in software
                          straight into the window where a frame changed (auto: software where the
                          GL driver rasterises on the processor, as Mesa's llvmpipe does)
  --verbose               show every log line on the console (by default only warnings and errors)
  --version               print the version
  --help                  print this help
)";

// Accepts s only when the whole of it is a decimal number: from_chars must succeed and stop
// exactly at the end. "12" gives 12, while "12x" stops at the x and fails, as do an empty string,
// a leading "+" or space, and a number too large for long long. Use out only when the result is
// true.
bool parseInt(const std::string& s, long long& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

nlohmann::json dumpScene(engine::Engine& e) {
  nlohmann::json objs = nlohmann::json::array();
  e.forEachObject([&](engine::Object& o) {
    nlohmann::json j;
    j["name"] = o.name();
    j["path"] = o.path();
    j["active"] = o.activeInHierarchy();
    auto p = o.transform().position();
    j["position"] = {p.x, p.y, p.z};
    // The first component that has debug text supplies the object's "text"; with none the key is
    // left out.
    for (auto& c : o.components()) {
      std::string text;
      if (c->debugText(text)) {
        j["text"] = text;
        break;
      }
    }
    objs.push_back(std::move(j));
  });
  // Each inner pair starts with a string, so the json library builds an object from the outer
  // braces and not an array.
  return {{"scene", e.activeScene().name()}, {"buildIndex", e.activeScene().buildIndex()},
          {"timeScale", e.timeScale()}, {"frame", e.time().frameCount}, {"objects", objs}};
}

// Counts o itself and everything below it, active or not: a root with two childless children gives
// 3.
size_t objectsUnder(const engine::Object& o) {
  size_t n = 1;
  for (const auto& child : o.children()) n += objectsUnder(*child);
  return n;
}

// One line per scene of the finished game: whether it is built, how many
// objects it holds once loaded, its demos, and what it still lacks.
void listScenes(engine::Engine& e) {
  const std::filesystem::path demos = e.contentDir() / "demos";
  size_t present = 0;
  for (const auto& scene : SceneCatalogue::shippedScenes()) {
    std::string line = "scene " + scene + ": ";
    // The index is tested first, so loadScene is asked only for scenes in the build list. Its true
    // means the request was taken; the scene itself is built at the end of the next frame, hence
    // the single frame run below.
    bool built = e.buildIndexOf(scene) >= 0 && e.loadScene(scene);
    if (built) engine::runOneFrame(e, 1.0f / 60.0f);
    // A scene that was refused while being built leaves another one active, so the name tells a
    // real switch from a failed one. Only a real one is counted as present.
    if (built && e.activeScene().name() != scene) {
      line += "in the build list but does not load";
    } else if (built) {
      size_t objects = 0;
      for (const auto& root : e.activeScene().roots()) objects += objectsUnder(*root);
      line += std::to_string(objects) + " objects";
      ++present;
    } else {
      line += "missing";
    }
    const auto files = SceneCatalogue::demosOf(demos, scene);
    line += "; demos:";
    for (const auto& d : files) line += " " + d;
    if (files.empty()) line += " none";
    const auto lacking = SceneCatalogue::missingDemos(demos, scene);
    // The first missing demo brings the "; lacks " heading and later ones a comma, so a scene
    // lacking nothing gets no heading at all.
    for (size_t i = 0; i < lacking.size(); ++i) line += (i ? ", " : "; lacks ") + lacking[i];
    std::printf("%s\n", line.c_str());
  }
  std::printf("%zu of %zu scenes present\n", present, SceneCatalogue::shippedScenes().size());
}

}  // namespace

// Options are parsed in full before anything is started, then the modes that only report return
// early: the type list before the engine exists, the content check before preferences are opened,
// the preference dump before the store is attached. Status 2 means a bad option or setup, 1 a
// failed check or run.
int main(int argc, char** argv) {
  game::AppOptions opt;
  std::vector<std::string> args(argv + 1, argv + argc);
  // Returns the argument after option i and moves the caller's i onto it, so the loop does not
  // read the value as an option. When nothing follows it prints the error itself and returns
  // nullopt.
  auto need = [&](size_t& i, const char* what) -> std::optional<std::string> {
    if (i + 1 >= args.size()) {
      std::fprintf(stderr, "game: %s needs %s\n", args[i].c_str(), what);
      return std::nullopt;
    }
    return args[++i];
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("game %s\n", GAME_VERSION);
      return 0;
    } else if (a == "--headless") {
      opt.headless = true;
    } else if (a == "--verbose") {
      opt.verbose = true;
    } else if (a == "--check-content") {
      opt.checkContent = true;
    } else if (a == "--dump-scene") {
      opt.dumpScene = true;
    } else if (a == "--dump-prefs") {
      opt.dumpPrefs = true;
    } else if (a == "--list-types") {
      opt.listTypes = true;
    } else if (a == "--scene" || a == "--content" || a == "--data-dir" || a == "--record" || a == "--replay") {
      // The reference a was bound before need moved i, so it still names the option in the choice
      // of destination below.
      auto v = need(i, a == "--scene" ? "a scene name" : a == "--content" || a == "--data-dir" ? "a folder" : "a file");
      if (!v) return 2;
      (a == "--scene" ? opt.scene : a == "--content" ? opt.contentDir : a == "--data-dir" ? opt.dataDir
                        : a == "--record"                               ? opt.recordFile
                                                                        : opt.replayFile) = *v;
    } else if (a == "--frames") {
      auto v = need(i, "a number of frames");
      long long n = 0;
      // 0 is accepted and differs from the default -1: game::run then runs no frames, where -1
      // runs until the game quits.
      if (!v || !parseInt(*v, n) || n < 0) {
        std::fprintf(stderr, "game: --frames needs a number of frames, not '%s'\n", v ? v->c_str() : "");
        return 2;
      }
      opt.frames = n;
    } else if (a == "--renderer") {
      auto v = need(i, "auto, software or accelerated");
      if (!v) return 2;
      if (!engine::windowPathNamed(*v, opt.windowPath)) {
        std::fprintf(stderr, "game: --renderer needs auto, software or accelerated, not '%s'\n", v->c_str());
        return 2;
      }
    } else if (a == "--size") {
      auto v = need(i, "WIDTHxHEIGHT");
      if (!v) return 2;
      auto x = v->find('x');
      long long w = 0, h = 0;
      // Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" fails because
      // "720x2" is not a whole number. The limits are checked on the long long values, so the
      // casts to int below lose nothing.
      if (x == std::string::npos || !parseInt(v->substr(0, x), w) || !parseInt(v->substr(x + 1), h) || w < 64 || h < 64 ||
          w > 16384 || h > 16384) {
        std::fprintf(stderr, "game: --size needs WIDTHxHEIGHT (64 to 16384 pixels each), not '%s'\n", v->c_str());
        return 2;
      }
      opt.width = static_cast<int>(w);
      opt.height = static_cast<int>(h);
      // Tells a requested 1280x720 from the same numbers left as defaults.
      opt.sizeGiven = true;
    } else if (a == "--screenshot-at") {
      auto v = need(i, "FRAME:FILE.png");
      if (!v) return 2;
      auto colon = v->find(':');
      long long f = 0;
      // Only the first colon separates, so the file name may hold others: "60:a:b.png" is frame 60
      // and file "a:b.png". "60:" is refused for its empty name.
      if (colon == std::string::npos || !parseInt(v->substr(0, colon), f) || f < 1 || colon + 1 >= v->size()) {
        std::fprintf(stderr, "game: --screenshot-at needs FRAME:FILE.png (a frame from 1), not '%s'\n", v->c_str());
        return 2;
      }
      opt.screenshots.push_back({f, v->substr(colon + 1)});
    } else {
      std::fprintf(stderr, "game: unknown option '%s' (see --help)\n", a.c_str());
      return 2;
    }
  }

  // The names come from the registry alone, so this works without a content folder.
  if (opt.listTypes) {
    for (auto& n : engine::Registry::instance().names()) std::printf("%s\n", n.c_str());
    return 0;
  }

  // The log keeps every line for the game itself; a player's console only
  // needs what went wrong.
  engine::Log::setEchoLevel(opt.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
  engine::EngineOptions eo;
  if (!opt.contentDir.empty()) eo.contentDir = opt.contentDir;
  // An installed game carries its content beside it; run from its build
  // folder it uses the project's own.
  else eo.contentDir = engine::installedContentDir(engine::executablePath(), GAME_INSTALL_NAME);
  // The content check and the preference dump never reach game::run, so their engine needs no
  // window even when --headless was not given.
  eo.headless = opt.headless || opt.checkContent || opt.dumpPrefs;
  if (!eo.contentDir.empty() && !std::filesystem::is_directory(eo.contentDir)) {
    std::fprintf(stderr, "game: the content folder '%s' does not exist\n", eo.contentDir.c_str());
    return 2;
  }
  // The GL driver is asked for its name (in a child process) while this
  // process still runs one thread: the engine's sound device and scene reader
  // start their own.
  if (!eo.headless && opt.frames != 0)
    opt.windowPath = engine::settleWindowPath(engine::askedWindowPath(opt.windowPath));
  engine::Engine e(eo);
  engine::Log::info("content from " + e.contentDir().string());

  if (opt.checkContent) {
    std::vector<std::string> notes;
    auto problems = engine::checkContent(e, &notes);
    for (auto& n : notes) std::printf("note: %s\n", n.c_str());
    for (auto& p : problems) std::printf("%s\n", p.c_str());
    // The scene list is information only: a missing scene or demo shown here does not change the
    // exit status, which depends on problems alone. It loads scenes into e, so it comes after the
    // check.
    listScenes(e);
    if (!problems.empty()) {
      std::fprintf(stderr, "game: %zu problem(s) in %s\n", problems.size(), e.contentDir().c_str());
      return 1;
    }
    std::printf("content is fine: %zu scenes in the build list\n", e.buildList().size());
    return 0;
  }

  // A level's switch to the next one then finds that level's file parsed.
  e.readScenesAhead(true);
  // The dump, the store and the device's data folder below all use this name with opt.dataDir, so
  // they look in the same place.
  std::string folder = e.config().value("dataFolder", std::string("raje-run"));
  if (opt.dumpPrefs) {
    // Looking changes nothing: a broken store is reported, not moved or repaired.
    std::string error;
    auto prefs = engine::inspectUserPrefs(folder, opt.dataDir, error);
    // An error text is the sign of failure, so it is tested before prefs is dereferenced.
    if (!error.empty()) {
      std::fprintf(stderr, "game: the preference store cannot be read: %s\n", error.c_str());
      return 1;
    }
    engine::dumpPrefs(*prefs, std::cout);
    std::cout << "\n";
    return 0;
  }
  // The store, data folder, key bindings and save settings are all set up before game::run loads
  // the first scene, whose scripts may need them.
  e.setPrefs(engine::openUserPrefs(folder, opt.dataDir));
  if (auto* device = engine::Device::of(e)) {
    engine::DataDir dir = engine::resolveDataDir(folder, opt.dataDir);
    if (dir.ok()) device->setDataFolder(dir.path);
    // The player's own key bindings live beside the store.
    if (auto* in = e.subsystem<engine::Input>(); in && dir.ok()) in->loadUserBindings(dir.path / "controls.json");
  }

  try {
    Orlu::Data::SaveHelper::configure(e.config().dump());
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "game: %s (in %s/config.json)\n", ex.what(), e.contentDir().c_str());
    return 2;
  }

  int rc = game::run(e, opt);
  // Printed whatever status run returned, so after a failed run it shows the scene that was active
  // then. The error messages go to stderr and stay out of the JSON.
  if (opt.dumpScene) std::cout << dumpScene(e).dump(2) << "\n";
  return rc;
}
