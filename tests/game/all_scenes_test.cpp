// The whole game, scene by scene: each of the fifty scenes is built, loads
// cleanly, runs ten seconds without an error and has the demos that show it
// played through; and every recorded demo still reaches the ending its name
// promises.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "game/shipped_game.h"
#include "heroes/main/Controls.h"
#include "progress/CurrentLevel.h"
#include "progress/SceneCatalogue.h"

namespace {

namespace fs = std::filesystem;

// Two parameterised suites drive the real game frame by frame: one takes its cases from the
// catalogue's list of scenes, the other from the recordings found on disk. Both build on a fixture
// that resets the static game state a previous test may have left. The scene suite judges by the
// error lines in the log. The demo suite replays recorded input, notes the first frame at which a
// win or a loss shows, and holds that against the ending read from the file's name. A plain test
// between them pins down the name rules on which both suites depend.
const fs::path kContent = fs::path(GAME_SOURCE_DIR) / "content";
// Built from kContent when the program starts, so it has to stay below it.
const fs::path kDemos = kContent / "demos";

class WholeGame : public ShippedGame {
protected:
  // The test framework makes a new fixture object for each test, but these two values are shared
  // by the whole process, so they are set again before each test.
  WholeGame() {
    Controls::move = 1;
    CurrentLevel::instance = nullptr;
  }
  ~WholeGame() override {
    // The level's number outlives its scene while the engine is torn down;
    // the next test starts from none.
    eng_.reset();
    // Left to the base class, the engine would be destroyed after this body, and its teardown
    // could then still see or change the pointer after it was cleared.
    CurrentLevel::instance = nullptr;
  }
  // Gathers the error lines logged since the log was last cleared. An empty string means none, so
  // comparing with "" makes a failure print the offending lines themselves.
  static std::string errorsInLog() {
    std::string out;
    for (const auto& line : engine::Log::lines())
      if (line.level == engine::LogLevel::Error) out += "  " + line.text + "\n";
    return out;
  }
};

// ---------------------------------------------------------------- the fifty

class EveryScene : public WholeGame, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryScene, IsBuiltLoadsRunsCleanAndHasItsDemos) {
  const std::string& scene = GetParam();
  // Missing demos are noted without stopping, so the scene is still loaded and run.
  const auto lacking = SceneCatalogue::missingDemos(kDemos, scene);
  std::string lacks;
  for (const auto& l : lacking) lacks += " " + l + ";";
  EXPECT_TRUE(lacking.empty()) << scene << " lacks" << lacks << " in content/demos";
  ASSERT_GE(eng().buildIndexOf(scene), 0) << "the scene \"" << scene << "\" is not in content/build.json";
  ASSERT_TRUE(eng().loadScene(scene)) << scene;
  engine::runOneFrame(eng(), 1.0f / 60.0f);
  // Checked after one frame, so a scene that hands over to another at once fails here.
  ASSERT_EQ(eng().activeScene().name(), scene);
  EXPECT_EQ(errorsInLog(), "") << scene << " loads with errors";
  // Cleared so that the second check reports errors from running, not those from loading again.
  engine::Log::clear();
  // 600 frames of 1/60 second make the ten seconds. No input is given, and the scene may change
  // meanwhile, as its name is not checked again.
  for (int i = 0; i < 600; ++i) engine::runOneFrame(eng(), 1.0f / 60.0f);
  EXPECT_EQ(errorsInLog(), "") << scene << " logs errors while it runs";
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryScene, ::testing::ValuesIn(SceneCatalogue::shippedScenes()),
                         [](const auto& info) {
                           std::string n;
                           // Test names may hold only letters, digits and underscores, so
                           // "Level1.10" becomes "Level1_10". Two scenes that differ only in
                           // punctuation would clash. The cast keeps negative char values away
                           // from isalnum.
                           for (char c : info.param) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

TEST(SceneCatalogue, TellsEachDemoItsSceneAndEnding) {
  using SceneCatalogue::Ending;
  // The near misses matter most: "Level1.10" must not be read as "Level1.1", "winter" is not
  // "win", a middle word such as "flat" is passed over, and a level outside the catalogue gives an
  // empty scene and no ending.
  struct Case {
    const char* file;
    const char* scene;
    Ending ending;
  } cases[] = {
      {"Level1.1-win.rec", "Level1.1", Ending::Win},
      {"Level1.10-over.rec", "Level1.10", Ending::Over},
      {"Level1.1-pit.rec", "Level1.1", Ending::Unknown},
      {"Level12Final-win.rec", "Level12Final", Ending::Win},
      {"World-flat-win.rec", "World", Ending::Win},
      {"World1-walk-map.rec", "World1", Ending::Walk},
      {"zorv jayanti-over.rec", "zorv jayanti", Ending::Over},
      {"Level1.1-winter.rec", "Level1.1", Ending::Unknown},
      {"launch.rec", "", Ending::Unknown},
      {"Level99.1-win.rec", "", Ending::Unknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SceneCatalogue::sceneOfDemo(c.file), c.scene) << c.file;
    EXPECT_EQ(SceneCatalogue::endingOf(c.file), c.ending) << c.file;
  }
  // Adding or dropping a scene means changing this number too.
  EXPECT_EQ(SceneCatalogue::shippedScenes().size(), 50u);
  for (const char* level : {"Level1.13", "Level30Final", "zorv jayanti"})
    EXPECT_TRUE(SceneCatalogue::isLevel(level)) << level;
  for (const char* page : {"World1", "KidsDraw", "LogoShow"}) EXPECT_FALSE(SceneCatalogue::isLevel(page)) << page;
  // A level needs both endings, a page a walk.
  EXPECT_EQ(SceneCatalogue::missingDemos(kDemos, "Level1.10"), std::vector<std::string>{});
  EXPECT_EQ(SceneCatalogue::missingDemos(kDemos, "Level1.1"), std::vector<std::string>{});
  EXPECT_EQ(SceneCatalogue::missingDemos(kDemos, "World1"), std::vector<std::string>{});
  // A folder that does not exist counts as one without demos. The lists are compared in order, so
  // the win has to be named before the over.
  EXPECT_EQ(SceneCatalogue::missingDemos(fs::temp_directory_path() / "no-demos-here", "zorv jayanti"),
            (std::vector<std::string>{"a win demo", "an over demo"}));
  EXPECT_EQ(SceneCatalogue::missingDemos(fs::temp_directory_path() / "no-demos-here", "KidsDraw"),
            std::vector<std::string>{"a walk demo"});
}

// ---------------------------------------------------------------- every demo

// Where the demos that start outside a level end up.
const std::map<std::string, std::string> kWalkEnds = {
    {"launch.rec", "Level1.1"},           {"World-flat-win.rec", "Level2Final"}, {"World1-walk-map.rec", "World"},
    {"World1-walk-menu.rec", "MainMenu"}, {"LogoShow-walk.rec", "MainMenu"},     {"MainMenu-walk.rec", "World"},
    {"World-walk.rec", "MainMenu"},       {"playthrough.rec", "World"},
    {"KidsDraw-win.rec", "MainMenu"},     {"World-pack-buy.rec", "World"},       {"World-pack-short.rec", "World"},
    {"MainMenu-achievement-signed-in.rec", "MainMenu"},
    {"MainMenu-achievement-signed-out.rec", "MainMenu"},
};

// What a demo's store held when it was recorded (a level its script opens).
const std::map<std::string, std::pair<const char*, int>> kRecordedWith = {
    {"MainMenu-achievement-signed-in.rec", {"level1:2", 1}},
    {"MainMenu-achievement-signed-out.rec", {"level1:2", 1}},
};

std::vector<std::string> allDemos() {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(kDemos))
    if (entry.path().extension() == ".rec") out.push_back(entry.path().filename().string());
  // Directory order is unspecified; sorting keeps the order of the tests the same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

class EveryDemo : public WholeGame, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryDemo, ReachesItsEnding) {
  const std::string& demo = GetParam();
  const std::string scene = SceneCatalogue::sceneOfDemo(demo);
  const SceneCatalogue::Ending ending = SceneCatalogue::endingOf(demo);
  auto* input = eng().subsystem<engine::Input>();
  ASSERT_NE(input, nullptr);
  // Stored before the scene loads, so that its scripts find the value from their first frame.
  if (auto held = kRecordedWith.find(demo); held != kRecordedWith.end())
    eng().prefs().setInt(held->second.first, held->second.second);
  // The recording is opened first because it tells which scene to load.
  const std::string first = input->startReplay(kDemos / demo);
  ASSERT_FALSE(first.empty()) << demo << " does not read as a recording";
  ASSERT_TRUE(eng().loadScene(first)) << demo << " starts in " << first;

  // What happened, frame by frame, to say where a demo went wrong.
  int64_t wonAt = -1, lostAt = -1, frame = 0;
  std::ostringstream path;
  std::string in;
  // The replay should end by asking the engine to quit. The limit of 18000 frames, five minutes at
  // 1/60 second, stops a demo that never does.
  for (; frame < 60 * 300 && !eng().quitRequested(); ++frame) {
    // Each frame lasts as long as it did in the recording, so the replay keeps in step; 1/60
    // stands in when no time is given.
    float dt = input->replayFrameTime();
    engine::runOneFrame(eng(), dt > 0 ? dt : 1.0f / 60.0f);
    const std::string& now = eng().activeScene().name();
    // The name starts out empty, so the first scene is entered too, giving a trail such as "
    // Level1.1@0 World1@2400".
    if (now != in) {
      path << " " << now << "@" << frame;
      in = now;
      // A level left for the world's end (its way home) or for another level
      // (the runs that go straight on) was won.
      const bool onward = now == "World1" || (SceneCatalogue::isLevel(now) && now != first);
      // An earlier loss blocks this: with the lose page at frame 900 and the map at 1000, the demo
      // stays lost.
      if (onward && SceneCatalogue::isLevel(first) && wonAt < 0 && lostAt < 0) wonAt = frame;
    }
    // Pages count only in the scene where the demo started, not in one reached later.
    if (now != first) continue;
    const bool frozen = eng().timeScale() == 0;
    // A page counts only while time stands still, and the first such frame is kept.
    if (wonAt < 0 && frozen && shown("Canvas/WinPage")) wonAt = frame;
    if (lostAt < 0 && frozen && (shown("Canvas/LosePage") || shown("Canvas/GameOverPage"))) lostAt = frame;
  }
  ASSERT_TRUE(eng().quitRequested()) << demo << " did not end by frame " << frame;
  const std::string story = " (scenes:" + path.str() + ")";
  switch (ending) {
    case SceneCatalogue::Ending::Win:
      if (!SceneCatalogue::isLevel(scene)) break;  // a menu's "win" is told by where it ends
      // A loss fails the demo even if a win follows it, as after a retry.
      if (lostAt >= 0) ADD_FAILURE() << demo << " went wrong at frame " << lostAt << ": the lose page came up" << story;
      else if (wonAt < 0)
        ADD_FAILURE() << demo << " went wrong: it ended at frame " << frame << " without a win" << story;
      break;
    case SceneCatalogue::Ending::Over:
      // Likewise, a win spoils an "over" demo even when it also lost.
      if (wonAt >= 0) ADD_FAILURE() << demo << " went wrong at frame " << wonAt << ": it won" << story;
      else if (lostAt < 0)
        ADD_FAILURE() << demo << " went wrong: it ended at frame " << frame << " without losing" << story;
      break;
    default: break;
  }
  // "KidsDraw-win.rec" passes the switch unjudged, since KidsDraw is no level, and is held here to
  // ending in MainMenu. A new demo of this kind needs its own entry in kWalkEnds.
  if (ending == SceneCatalogue::Ending::Walk || !SceneCatalogue::isLevel(scene)) {
    auto it = kWalkEnds.find(demo);
    ASSERT_NE(it, kWalkEnds.end()) << demo << " is not a level's win or loss and has no known ending";
    EXPECT_EQ(eng().activeScene().name(), it->second)
        << demo << " went wrong: it ended at frame " << frame << " in " << eng().activeScene().name() << story;
  } else if (ending == SceneCatalogue::Ending::Unknown) {
    // Other demos of a level (a fall into lava, say) still finish the level one way or the other.
    EXPECT_TRUE(wonAt >= 0 || lostAt >= 0)
        << demo << " ended at frame " << frame << " with the level unfinished" << story;
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryDemo, ::testing::ValuesIn(allDemos()), [](const auto& info) {
  std::string n;
  // Drops the four characters of ".rec", which allDemos guarantees, so "World1-walk-map.rec"
  // becomes "World1_walk_map".
  for (char c : info.param.substr(0, info.param.size() - 4)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
});

}  // namespace
