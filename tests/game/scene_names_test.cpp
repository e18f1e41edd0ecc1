// The scenes the code loads by name are checked against the build list: one
// not built yet is told once when the game starts, never again at a press,
// and --check-content lists it as such; one the table calls built must be in
// the build list, and one it calls planned must not.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "level_fixture.h"
#include "progress/SceneNames.h"

namespace {

// A stage the code would name before it is built, as the world's end and the
// bonus levels once were.
const engine::SceneNameTable kPlanned({{"Level1.14", "a stage still on paper", false}});

int linesWith(const std::string& fragment) {
  int n = 0;
  for (auto& l : engine::Log::lines()) n += l.text.find(fragment) != std::string::npos;
  return n;
}

bool anyWith(const std::vector<std::string>& lines, const std::string& a, const std::string& b) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
  });
}

TEST(SceneNames, TheShippedBuildListHasEveryBuiltOneAndTellsThePlannedOnesOnce) {
  engine::Log::clear();
  engine::Engine e(engine::EngineOptions{{}, true, false});
  std::vector<std::string> notes;
  auto problems = engine::checkContent(e, &notes);
  for (auto& p : problems) EXPECT_EQ(p.find("loaded by"), std::string::npos) << p;
  EXPECT_TRUE(anyWith(notes, "'Level1.14'", "not built yet"));
  for (const char* built : {"'World1'", "'Level1.11'", "'MainMenu'"}) EXPECT_FALSE(anyWith(notes, built, "")) << built;

  EXPECT_EQ(linesWith("'Level1.14'"), 1) << "told once at start";
  ASSERT_TRUE(e.loadScene("MainMenu"));
  e.runFrames(1);
  for (int press = 0; press < 3; ++press) {
    EXPECT_FALSE(e.loadScene("Level1.14"));
    e.runFrames(1);
  }
  EXPECT_EQ(e.activeScene().name(), "MainMenu");
  EXPECT_EQ(linesWith("'Level1.14'"), 1) << "told again at a press";
  // The scenes the code names and the build list holds load.
  for (const char* scene : {SceneNames::world1, SceneNames::nextStage}) {
    ASSERT_TRUE(e.loadScene(scene)) << scene;
    e.runFrames(1);
    EXPECT_EQ(e.activeScene().name(), scene);
  }
}

class SceneNamesInABuildList : public leveltest::LevelFixture {};

TEST_F(SceneNamesInABuildList, AMissingBuiltSceneOrAListedPlannedOneIsAProblem) {
  // The fixture's build list lacks "World" and "Level1.11" (built) and holds "World1".
  std::vector<std::string> notes;
  auto problems = engine::checkContent(eng(), &notes);
  EXPECT_TRUE(anyWith(problems, "'World'", "not in the build list"));
  EXPECT_TRUE(anyWith(problems, "'Level1.11'", "not in the build list"));
  EXPECT_FALSE(anyWith(problems, "'World1'", "not built yet"));
  EXPECT_FALSE(anyWith(problems, "'MainMenu' (loaded by", ""));
  EXPECT_TRUE(anyWith(notes, "'Level1.14'", "not built yet"));
  {
    // A planned scene in the build list is a mistake of one or the other.
    auto list = leveltest::buildList();
    list.push_back("Level1.14");
    write(dir_ / "build.json", {{"scenes", list}});
    engine::Engine listed(engine::EngineOptions{dir_, true, false});
    EXPECT_TRUE(anyWith(engine::checkContent(listed), "'Level1.14'", "not built yet"));
  }

  // A name of no table is told at the press, each time.
  engine::Log::clear();
  EXPECT_FALSE(eng().loadScene("Level9.9"));
  EXPECT_FALSE(eng().loadScene("Level9.9"));
  EXPECT_EQ(linesWith("'Level9.9'"), 2);
}

}  // namespace
