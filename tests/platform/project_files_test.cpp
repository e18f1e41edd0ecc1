// The project's own files are read once, when the engine starts, and every
// subsystem works from that reading: the layer matrix, the sorting layers, the
// named inputs and the content check do not read the files again. Every
// subsystem has its place in the frame's one list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"
#include "engine/core/frame_phases.h"
#include "engine/input/input.h"
#include "engine/physics/physics2d.h"
#include "engine/render/render.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class ProjectFilesTest : public ::testing::Test {
protected:
  ProjectFilesTest() : dir_(fs::temp_directory_path() / ("project-files-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_ / "scenes");
    write("build.json", R"({"scenes": []})");
    write("layers.json", R"({"layers": ["Default", "Ground", "Player"], "sortingLayers": ["Back", "Front"],
                             "ignore": [["Player", "Player"]]})");
    write("input.json", R"({"buttons": {"Jump": {"keys": ["Space"]}}})");
  }
  ~ProjectFilesTest() override { fs::remove_all(dir_); }
  void write(const char* name, const char* text) { std::ofstream(dir_ / name) << text; }

  fs::path dir_;
};

TEST_F(ProjectFilesTest, EveryoneWorksFromTheReadingAtStart) {
  Engine e(EngineOptions{dir_, true, false});
  // Spoilt after the start, the files are not read again.
  for (const char* f : {"build.json", "layers.json", "input.json"}) write(f, "{ not json");

  ASSERT_NE(e.subsystem<Render>(), nullptr);
  EXPECT_GE(e.subsystem<Render>()->sortingLayerIndex("Front"), 0);
  EXPECT_GT(e.subsystem<Render>()->sortingLayerIndex("Front"), e.subsystem<Render>()->sortingLayerIndex("Back"));
  ASSERT_NE(e.subsystem<Physics2D>(), nullptr);
  int player = e.layerIndex("Player"), ground = e.layerIndex("Ground");
  EXPECT_TRUE(e.subsystem<Physics2D>()->getIgnoreLayerCollision(player, player));
  EXPECT_FALSE(e.subsystem<Physics2D>()->getIgnoreLayerCollision(player, ground));
  ASSERT_NE(e.subsystem<Input>(), nullptr);
  EXPECT_TRUE(e.subsystem<Input>()->hasButton("Jump"));
  for (auto& p : checkContent(e)) {
    EXPECT_EQ(p.find("layers.json"), std::string::npos) << p;
    EXPECT_EQ(p.find("input.json"), std::string::npos) << p;
  }
}

TEST_F(ProjectFilesTest, AnUnreadableInputMapIsAContentProblem) {
  write("input.json", "{ not json");
  Engine e(EngineOptions{dir_, true, false});
  bool told = false;
  for (auto& p : checkContent(e)) told = told || p.find("input.json: not valid JSON") != std::string::npos;
  EXPECT_TRUE(told);
  EXPECT_FALSE(e.subsystem<Input>()->hasButton("Jump"));
}

TEST(FramePhases, EverySubsystemStepsInItsPlaceOfTheList) {
  Engine e(EngineOptions{{}, true, false});
  const auto& names = e.subsystemNames();
  ASSERT_FALSE(names.empty());
  size_t last = 0;
  for (const std::string& n : names) {
    auto it = std::find(kSubsystems.begin(), kSubsystems.end(), n);
    ASSERT_NE(it, kSubsystems.end()) << n << " has no place in the frame";
    size_t place = static_cast<size_t>(it - kSubsystems.begin());
    EXPECT_GE(place, last) << n;
    last = place;
  }
}

std::string sourceFile(const char* name) {
  std::ifstream in(fs::path(GAME_SOURCE_DIR) / name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A player who follows the README after `make play` finds every program it names built.
TEST(PlayTarget, BuildsEveryToolTheReadmeNames) {
  const std::string readme = sourceFile("README.md"), cmake = sourceFile("CMakeLists.txt"),
                    makefile = sourceFile("Makefile");
  ASSERT_FALSE(readme.empty());
  std::set<std::string> named;
  const std::regex mention(R"(tools/([A-Za-z_]+)\b)");
  for (std::sregex_iterator it(readme.begin(), readme.end(), mention), end; it != end; ++it) {
    std::string tool = (*it)[1];
    // Only programs we compile; the scripts beside them run as they are.
    if (fs::exists(fs::path(GAME_SOURCE_DIR) / "tools" / (tool + ".cpp"))) named.insert(tool);
  }
  EXPECT_TRUE(named.count("savetool"));

  std::smatch list;
  ASSERT_TRUE(std::regex_search(cmake, list, std::regex(R"(set\(GAME_PLAY_TOOLS([^)]*)\))")));
  std::set<std::string> built;
  std::istringstream words(list[1].str());
  for (std::string w; words >> w;) built.insert(w);
  for (const auto& tool : named) EXPECT_TRUE(built.count(tool)) << tool << " is named in the README but not built";

  std::smatch play;
  ASSERT_TRUE(std::regex_search(makefile, play, std::regex(R"(\nbuild:[^\n]*\n((\t[^\n]*\n)+))")));
  EXPECT_NE(play[1].str().find("--target game_and_tools"), std::string::npos) << play[1];
}

}  // namespace
