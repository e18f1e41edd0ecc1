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

#include "engine/store/sqlite_prefs.h"

#ifdef GAME_PATH

namespace {

namespace fs = std::filesystem;

struct GameRun {
  int status;
  std::string out, err;
};

class GameCommandLine : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/game-cli-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "content" / "scenes");
    fs::create_directories(dir_ / "data");
    fs::copy_file(fs::path(GAME_SOURCE_DIR) / "content" / "config.json", dir_ / "content" / "config.json");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel, std::ios::binary) << text; }
  std::string read(const std::string& rel) {
    std::ifstream in(dir_ / rel, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // `args` goes into a shell line as it stands; every path in it is ours.
  GameRun run(const std::string& args) {
    std::string cmd = std::string("'") + GAME_PATH + "' --content '" + (dir_ / "content").string() + "' --data-dir '" +
                      (dir_ / "data").string() + "' " + args + " >'" + (dir_ / "out").string() + "' 2>'" +
                      (dir_ / "err").string() + "'";
    int rc = std::system(cmd.c_str());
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
  if (!fs::exists(dir)) return files;
  for (auto& e : fs::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    files[e.path().filename()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

TEST_F(GameCommandLine, DumpingThePreferencesChangesNothing) {
  write("content/build.json", R"({"scenes": ["Start"]})");
  write("content/scenes/Start.json", R"({"name": "Start", "objects": [{"name": "A"}]})");
  {
    fs::remove_all(dir_ / "data");
    GameRun r = run("--dump-prefs");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find_last_not_of('\n') + 1), "{}");
    EXPECT_FALSE(fs::exists(dir_ / "data")) << "no folder is made for looking";
    fs::create_directories(dir_ / "data");
  }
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
  GameRun r = run("--headless --frames 5");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("another copy of the game is using"), std::string::npos) << r.err;
  engine::SqlitePrefs look(dir_ / "data" / "prefs.db", {.readOnly = true});
  EXPECT_FALSE(look.hasKey("system")) << "the record the second copy made is not stored";
}

TEST_F(GameCommandLine, AHeadlessRunOfAGoodSceneEndsWell) {
  write("content/build.json", R"({"scenes": ["Start"]})");
  write("content/scenes/Start.json", R"({"name": "Start", "objects": [{"name": "A"}]})");
  GameRun r = run("--headless --frames 5 --dump-scene");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"scene\": \"Start\""), std::string::npos) << r.out;
}

}  // namespace

#endif
