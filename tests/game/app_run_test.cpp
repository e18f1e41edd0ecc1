// Runs the built game from its command line, as a script or CI run would, and
// checks what it says and the status it ends with.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <SDL_image.h>

#include "engine/store/sqlite_prefs.h"

#ifdef GAME_PATH

namespace {

namespace fs = std::filesystem;

// Each test lays out a tiny content tree in a fresh temporary folder, starts the built program
// through the shell and judges it from outside. The fixture's run() puts the command together,
// waits for it and returns the exit status with the captured standard output and standard error.
// The build list and the scenes have to be written before run() is called, while the shipped
// config is copied in beforehand. Most checks look for phrases in the log, so rewording a message
// can break them; others examine what the run left behind, such as the data folder, the
// preferences store or a screenshot.
struct GameRun {
  int status;
  std::string out, err;
};

class GameCommandLine : public ::testing::Test {
protected:
  void SetUp() override {
    // A writable array, because mkdtemp puts the real name in place of the X's.
    char tmpl[] = "/tmp/game-cli-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "content" / "scenes");
    fs::create_directories(dir_ / "data");
    fs::copy_file(fs::path(GAME_SOURCE_DIR) / "content" / "config.json", dir_ / "content" / "config.json");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a game starts. An older file is replaced; the folder must already exist.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel, std::ios::binary) << text; }
  // A file that does not exist reads as an empty string.
  std::string read(const std::string& rel) {
    std::ifstream in(dir_ / rel, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // `args` goes into a shell line as it stands; every path in it is ours.
  // `env` goes before the program, as `env(1)` takes it.
  GameRun run(const std::string& args, const std::string& env = "") {
    // Single quotes keep paths with spaces whole, but a path holding a single quote would break
    // the command. The captured output goes beside the data folder, not into it, so it never shows
    // up when that folder's files are compared. Each run overwrites the output of the one before.
    std::string cmd = (env.empty() ? "" : "env " + env + " ") + "'" + GAME_PATH + "' --content '" + (dir_ / "content").string() + "' --data-dir '" +
                      (dir_ / "data").string() + "' " + args + " >'" + (dir_ / "out").string() + "' 2>'" +
                      (dir_ / "err").string() + "'";
    int rc = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as
    // 512, and WEXITSTATUS turns it back into 2. The -1 equals none of the statuses the tests
    // expect.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, read("out"), read("err")};
  }

  fs::path dir_;
};

TEST_F(GameCommandLine, AHeadlessRunWhoseSceneIsRefusedFailsAndNamesTheScene) {
  struct Case {
    const char* what;
    std::string scene;
    std::string message;  // in the log, besides the line naming the scene
  };
  // The depth in the second case is the outer object plus 30000 arrays, hence 30001.
  const Case cases[] = {
      {"an unknown component", R"({"name": "Start", "objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "unknown component type"},
      {"nested too deep", R"({"name": "Start", "objects": )" + std::string(30000, '[') + std::string(30000, ']') + "}",
       "nested 30001 levels deep"},
      {"not JSON", "{", "not valid JSON"},
  };
  write("content/build.json", R"({"scenes": ["Start"]})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("content/scenes/Start.json", c.scene);
    // The empty entry gives no frame count, so a refused scene must end the run with status 1
    // whether or not a count was given.
    for (const char* frames : {"--frames 5", "--frames 1", ""}) {
      SCOPED_TRACE(frames);
      GameRun r = run(std::string("--headless ") + frames);
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.err.find("the scene 'Start' could not be built"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
  }
}

// Every file in a folder with its bytes, to see that looking changed nothing.
std::map<std::string, std::string> folderBytes(const fs::path& dir) {
  std::map<std::string, std::string> files;
  // Iterating a missing folder would throw; here it looks the same as an empty one.
  if (!fs::exists(dir)) return files;
  for (auto& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    // Comparing two of these maps shows files added, removed, renamed or changed. Subfolders are
    // not descended into.
    files[e.path().filename()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

TEST_F(GameCommandLine, DumpingThePreferencesChangesNothing) {
  write("content/build.json", R"({"scenes": ["Start"]})");
  write("content/scenes/Start.json", R"({"name": "Start", "objects": [{"name": "A"}]})");
  {
    // SetUp made this folder; it is removed to see what a dump does when there is none.
    fs::remove_all(dir_ / "data");
    GameRun r = run("--dump-prefs");
    EXPECT_EQ(r.status, 0) << r.err;
    // Trims trailing newlines: in "{}\n" the last other character is at 1, so two characters are
    // kept. With no other character, npos + 1 wraps to 0 and the result is empty, which fails the
    // comparison.
    EXPECT_EQ(r.out.substr(0, r.out.find_last_not_of('\n') + 1), "{}");
    EXPECT_FALSE(fs::exists(dir_ / "data")) << "no folder is made for looking";
    fs::create_directories(dir_ / "data");
  }
  // A real run comes first, so that the next dump meets whatever the game itself leaves in the
  // folder.
  GameRun play = run("--headless --frames 3");
  ASSERT_EQ(play.status, 0) << play.err;
  {
    const auto before = folderBytes(dir_ / "data");
    GameRun r = run("--dump-prefs");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.front(), '{');
    EXPECT_EQ(folderBytes(dir_ / "data"), before);
  }
  {
    // A SQLite file opens with a fixed header text, so 3000 equal bytes cannot be taken for one.
    write("data/prefs.db", std::string(3000, '\x5a'));
    const auto before = folderBytes(dir_ / "data");
    GameRun r = run("--dump-prefs");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot be read"), std::string::npos) << r.err;
    EXPECT_EQ(folderBytes(dir_ / "data"), before) << "the broken store is neither moved nor replaced";
  }
}

TEST_F(GameCommandLine, ASecondCopyOnTheSameDataFolderSaysSoAndDoesNotSave) {
  write("content/build.json", R"({"scenes": ["Start"]})");
  write("content/scenes/Start.json",
        R"({"name": "Start", "objects": [{"name": "Save", "components": [{"type": "SaveManager"}]}]})");
  // The first copy: this test holding the folder as the game does.
  engine::SqlitePrefs first(dir_ / "data" / "prefs.db", {.lockFolder = true});
  first.setInt("coins", 777);
  first.save();
  // "first" lives until the test ends, so it still holds the folder while this copy runs. Being
  // unable to save is reported but is no failure: the status stays 0.
  GameRun r = run("--headless --frames 5");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("another copy of the game is using"), std::string::npos) << r.err;
  // Opened for reading only, beside the store that still holds the lock.
  engine::SqlitePrefs look(dir_ / "data" / "prefs.db", {.readOnly = true});
  EXPECT_FALSE(look.hasKey("system")) << "the record the second copy made is not stored";
}

TEST_F(GameCommandLine, AHeadlessRunOfAGoodSceneEndsWell) {
  write("content/build.json", R"({"scenes": ["Start"]})");
  write("content/scenes/Start.json", R"({"name": "Start", "objects": [{"name": "A"}]})");
  GameRun r = run("--headless --frames 5 --dump-scene");
  EXPECT_EQ(r.status, 0) << r.err;
  // The dump is expected on standard output, apart from the log, and with one space after the
  // colon.
  EXPECT_NE(r.out.find("\"scene\": \"Start\""), std::string::npos) << r.out;
}

TEST_F(GameCommandLine, AnUnknownSceneIsRefusedWithTheScenesThatExist) {
  write("content/build.json", R"({"scenes": ["Start", "Second"]})");
  write("content/scenes/Start.json", R"({"name": "Start", "objects": []})");
  write("content/scenes/Second.json", R"({"name": "Second", "objects": []})");
  GameRun r = run("--headless --frames 2 --scene Nope");
  // Status 2 answers an unusable value on the command line; a scene that exists but cannot be
  // built gives 1.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("'Nope'"), std::string::npos) << r.err;
  // The names come in the order of build.json; sorted by name, Second would be first.
  EXPECT_NE(r.err.find("Start, Second"), std::string::npos) << r.err;
}

TEST_F(GameCommandLine, TheRendererIsNamedOrRefused) {
  write("content/build.json", R"({"scenes": ["Start"]})");
  write("content/scenes/Start.json", R"({"name": "Start", "objects": []})");
  for (const char* good : {"auto", "software", "accelerated"}) {
    GameRun r = run(std::string("--headless --frames 2 --renderer ") + good);
    EXPECT_EQ(r.status, 0) << good << ": " << r.err;
  }
  // The value is checked even in a headless run.
  GameRun r = run("--headless --frames 2 --renderer gpu");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--renderer needs auto, software or accelerated, not 'gpu'"), std::string::npos) << r.err;
}

// The colour of the picture's middle pixel, 0xRRGGBB; -1 when it cannot be read.
long middleColour(const fs::path& png) {
  SDL_Surface* loaded = IMG_Load(png.string().c_str());
  if (!loaded) return -1;
  // Whatever format the PNG has, each pixel becomes one 32-bit value with alpha in the top byte.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  // The loaded surface is freed before the result is tested, so a failed conversion does not leak
  // it.
  SDL_FreeSurface(loaded);
  if (!s) return -1;
  // The pitch is a row's length in bytes and may exceed four times the width, so the row is found
  // by byte arithmetic before the cast to pixels.
  const auto* row = static_cast<const uint8_t*>(s->pixels) + (s->h / 2) * s->pitch;
  // The mask drops alpha, turning 0xffff0000 into 0xff0000. A colour is therefore never negative
  // and cannot be confused with -1.
  long v = reinterpret_cast<const uint32_t*>(row)[s->w / 2] & 0xffffff;
  SDL_FreeSurface(s);
  return v;
}

TEST_F(GameCommandLine, AScreenshotOfTheFirstFrameShowsTheFirstScene) {
  write("content/build.json", R"({"scenes": ["Start"]})");
  // Nothing but a camera is in the scene, so the middle pixel shows its red background.
  write("content/scenes/Start.json", R"({"name": "Start", "objects": [{"name": "Cam", "position": [0, 0, -10],
      "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 5, "backgroundColor": "#ff0000"}]}]})");
  // With one frame the picture asked for at frame 3 never falls due; the run must still succeed,
  // and that file is not looked at.
  for (const char* frames : {"--frames 1", "--frames 3"}) {
    SCOPED_TRACE(frames);
    // Both rounds use the same file names; without this, a picture from the first could pass for
    // one from the second.
    fs::remove(dir_ / "first.png");
    fs::remove(dir_ / "third.png");
    GameRun r = run(std::string("--headless ") + frames + " --screenshot-at 1:'" + (dir_ / "first.png").string() +
                    "' --screenshot-at 3:'" + (dir_ / "third.png").string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(middleColour(dir_ / "first.png"), 0xff0000);
    // Wrapped in a string to compare the text; two char pointers would be compared by address.
    if (std::string(frames) == "--frames 3") {
      EXPECT_EQ(middleColour(dir_ / "third.png"), 0xff0000);
    }
  }
}

TEST_F(GameCommandLine, TheConsoleShowsOnlyWarningsAndErrorsUnlessVerbose) {
  // A saved picture is noted as information; an unknown component is an error.
  write("content/build.json", R"({"scenes": ["Start"]})");
  write("content/scenes/Start.json", R"({"name": "Start", "objects": [{"name": "Cam", "position": [0, 0, -10],
      "components": [{"type": "Camera"}]}]})");
  const std::string shot = " --screenshot-at 1:'" + (dir_ / "shot.png").string() + "'";
  // This run and the next differ only in --verbose, so the flag alone accounts for the extra line.
  GameRun quiet = run("--headless --frames 2" + shot);
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err.find("screenshot saved"), std::string::npos) << quiet.err;
  GameRun verbose = run("--headless --frames 2 --verbose" + shot);
  ASSERT_EQ(verbose.status, 0) << verbose.err;
  EXPECT_NE(verbose.err.find("screenshot saved"), std::string::npos) << verbose.err;

  write("content/scenes/Start.json",
        R"({"name": "Start", "objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
  GameRun bad = run("--headless --frames 2");
  EXPECT_NE(bad.err.find("unknown component type"), std::string::npos) << "errors always show: " << bad.err;
}

TEST_F(GameCommandLine, AWindowedRunSettlesItsPathBeforeAnyThreadStartsAndLogsWhatItDraws) {
  // The sound device's thread starts with the engine; the GL driver must be
  // asked before, while the game runs one thread.
  write("content/build.json", R"({"scenes": ["Start"]})");
  write("content/scenes/Start.json", R"({"name": "Start", "objects": []})");
  // SDL's disk driver writes the sound to a file, here /dev/null, so an audio device can open on a
  // machine without a sound card.
  const std::string sound = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null SDL_DISKAUDIODELAY=0 ";
  // The -u options of env remove variables the caller may have set, which would otherwise decide
  // the renderer.
  const std::string leftToTheGame = "-u GAME_WINDOW_RENDERER -u SDL_RENDER_DRIVER ";
  struct Case {
    const char* what;
    std::string env, args;
    bool asked;         // the GL driver was asked for its name
    const char* drawn;  // the log's line on the window's renderer; null: what this machine has
  };
  const Case cases[] = {
      // SDL finds what video it can (X, Wayland, or offscreen through EGL).
      {"left to the game", leftToTheGame + "-u SDL_VIDEODRIVER " + sound, "", true, nullptr},
      {"software asked for", leftToTheGame + "SDL_VIDEODRIVER=dummy " + sound, "--renderer software", false,
       "drawing with software (software)"},
      {"software asked for by SDL's driver name",
       "-u GAME_WINDOW_RENDERER SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software " + sound, "", false,
       "drawing with software (software)"},
      // SDL gives the software renderer the vsync flag asked of an accelerated one.
      {"accelerated asked for, software named for SDL",
       "GAME_WINDOW_RENDERER=accelerated SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software " + sound, "", false,
       "drawing with software (software)"},
      {"accelerated asked for where there is none", leftToTheGame + "SDL_VIDEODRIVER=dummy " + sound,
       "--renderer accelerated", false, "drawing with software (software)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without --headless the game takes its windowed path; --verbose is needed because the
    // renderer lines searched for may be mere information.
    GameRun r = run("--frames 3 --verbose " + c.args, c.env);
    EXPECT_EQ(r.err.find("is not asked for its name"), std::string::npos) << r.err;
    // Either line proves that the driver was asked: one gives its name, the other says that no
    // context could be made. The check therefore holds with or without a working GL.
    const bool asked = r.err.find("no GL context could be made") != std::string::npos ||
                       r.err.find("the GL driver is ") != std::string::npos;
    EXPECT_EQ(asked, c.asked) << r.err;
    // Only cases with a known renderer have their exit status checked. The first case depends on
    // the machine, so it passes null.
    if (c.drawn) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_NE(r.err.find(c.drawn), std::string::npos) << r.err;
      // SDL's software renderer never waits for the display.
      EXPECT_EQ(r.err.find("vsync"), std::string::npos) << r.err;
    } else if (r.err.find("rasterises on the processor") != std::string::npos) {
      // When the log says that the driver itself draws on the processor, the game must have
      // settled on SDL's software renderer. Otherwise nothing more is asked of this case.
      EXPECT_NE(r.err.find("drawing with software (software)"), std::string::npos) << r.err;
    }
  }
}

}  // namespace

#endif
