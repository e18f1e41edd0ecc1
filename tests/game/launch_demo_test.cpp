// The game as a new player starts it: the recorded demos from launch and from
// the world map replayed on the shipped content, with the preference store in
// a data folder of its own so that a restart can be checked too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/render/render.h"
#include "engine/store/user_prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/data_folder_game.h"
#include "heroes/main/Controls.h"
#include "progress/CurrentLevel.h"
#include "progress/ProgressKeys.h"

namespace {

class FromLaunch : public DataFolderGame {
protected:
  FromLaunch() : DataFolderGame("/tmp/launch-test-XXXXXX") { start(); }
  // A fresh run of the game on the same data folder.
  void start() {
    restart();
    // What the screen shows is read as each frame is drawn.
    auto* render = engine::Render::of(*eng_);
    render->useOffscreen(320, 180);
    render->addOverlay([this](engine::Painter&) { watch(); });
  }

  void watch() {
    const std::string& scene = eng().activeScene().name();
    if (scene.empty()) return;  // before the first scene is in
    if (scenes.empty() || scenes.back() != scene) scenes.push_back(scene);
    engine::Object* o = eng().find("Canvas/Loading/Backdrop/Percent");
    if (!o) return;
    const std::string& t = o->getComponent<engine::Text>()->text;
    if (percents.empty() || percents.back() != t) percents.push_back(t);
  }

  // Replays a demo to its end, as `game --replay` does.
  void replay(const std::string& demo) {
    auto* input = eng().subsystem<engine::Input>();
    std::string scene = input->startReplay(kContent / "demos" / demo);
    ASSERT_TRUE(eng().loadScene(scene)) << scene;
    // Recorded in a window: each frame takes the time it took then.
    for (int i = 0; i < 60 * 120 && !eng().quitRequested(); ++i) engine::runOneFrame(eng(), input->replayFrameTime());
    ASSERT_TRUE(eng().quitRequested()) << demo << " did not end";
  }

  std::vector<std::string> scenes;
  std::vector<std::string> percents;
};

TEST_F(FromLaunch, SplashMenuSettingsMapAndTheFirstLevelAndTheSettingsSurviveARestart) {
  replay("launch.rec");
  EXPECT_EQ(scenes, (std::vector<std::string>{"Boot", "LogoShow", "MainMenu", "World", "Level1.1"}));
  ASSERT_GE(percents.size(), 3u);
  EXPECT_EQ(percents.front(), "Loading... 0%");
  EXPECT_EQ(percents.back(), "Loading... 100%");
  for (size_t i = 1; i < percents.size(); ++i)
    EXPECT_GT(std::stoi(percents[i].substr(11)), std::stoi(percents[i - 1].substr(11))) << percents[i];
  EXPECT_EQ(eng().prefs().getInt(ProgressKeys::sound), 1);
  EXPECT_EQ(eng().prefs().getInt(ProgressKeys::music), 1);

  start();
  ASSERT_TRUE(eng().loadScene(0));
  frames(60 * 10);
  ASSERT_EQ(eng().activeScene().name(), "MainMenu");
  EXPECT_EQ(eng().prefs().getInt(ProgressKeys::sound), 1);
  EXPECT_EQ(eng().prefs().getInt(ProgressKeys::music), 1);
  auto* settings = eng().find("Canvas/SettingsButton")->getComponent<engine::Button>();
  settings->pointerDown();
  settings->pointerUp(true);
  frames(2);
  ASSERT_TRUE(shown("Canvas/SettingsPage"));
  EXPECT_TRUE(shown("Canvas/SettingsPage/Panel/SoundRow/Sound/Off"));
  EXPECT_FALSE(shown("Canvas/SettingsPage/Panel/SoundRow/Sound/On"));
  EXPECT_TRUE(shown("Canvas/SettingsPage/Panel/MusicRow/Music/Off"));
  std::string heard;
  for (auto& p : engine::Audio::of(eng())->played()) heard += p.clip + " on " + p.object + "\n";
  EXPECT_TRUE(heard.empty()) << "with both switches off nothing is heard:\n" << heard;
}

TEST_F(FromLaunch, WithTheSwitchesOnTheMenuPlaysItsMusic) {
  ASSERT_TRUE(eng().loadScene("MainMenu"));
  frames(3);
  EXPECT_EQ(engine::Audio::of(eng())->playCount("music"), 1);
  EXPECT_FALSE(shown("Canvas/SettingsPage")) << "the page itself starts hidden";
}

// From the map's flat-series page into its first level behind the loading
// overlay (played in a window), the defender's stand won there, and the win
// page's next button opening and loading the second level.
TEST_F(FromLaunch, AFlatLevelFromTheMapIsWonAndItsWinPageOpensTheNextLevel) {
  replay("World-flat-win.rec");
  EXPECT_EQ(scenes, (std::vector<std::string>{"World", "Level1Final", "Level2Final"}));
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), "Loading... 100%");
  EXPECT_EQ(eng().prefs().getInt(ProgressKeys::flatLevel(2)), 1);
  EXPECT_EQ(eng().prefs().getInt(ProgressKeys::currentLevel), 2);
  EXPECT_EQ(eng().prefs().getInt(ProgressKeys::flatLevel(3)), 0) << "one win opens one level";
}

// The play-through: from launch through the splashes and the menu to the map,
// Raje's first three levels won one after another through the win pages'
// next buttons, then home and back to the map, which shows the stars earned.
// The store, read again by a fresh run, holds them and the opened levels.
// Played headless and undrawn: the scenes are followed from the loop.
class PlayThrough : public DataFolderGame {
protected:
  PlayThrough() : DataFolderGame("/tmp/playthrough-test-XXXXXX") { start(); }
  void start() { restart(); }
  // Frames, with each new scene noted.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine::runOneFrame(eng(), 1.0f / 60.0f);
      const std::string& scene = eng().activeScene().name();
      if (!scene.empty() && (scenes.empty() || scenes.back() != scene)) scenes.push_back(scene);
    }
  }

  std::vector<std::string> scenes;
};

TEST_F(PlayThrough, WinsTheFirstThreeLevelsInARowAndTheMapShowsTheirStars) {
  auto* input = eng().subsystem<engine::Input>();
  ASSERT_EQ(input->startReplay(kContent / "demos" / "playthrough.rec"), "Boot");
  ASSERT_TRUE(eng().loadScene("Boot"));
  for (int i = 0; i < 60 * 240 && !eng().quitRequested(); ++i) frames(1);
  ASSERT_TRUE(eng().quitRequested()) << "the demo did not end";
  EXPECT_EQ(scenes, (std::vector<std::string>{"Boot", "LogoShow", "MainMenu", "World", "Level1.1", "Level1.2",
                                              "Level1.3", "MainMenu", "World"}));
  ASSERT_TRUE(shown("Canvas/MainWorldPage"));
  auto spriteOf = [&](const std::string& path) {
    engine::Object* o = eng().find(path);
    auto* image = o ? o->getComponent<engine::Image>() : nullptr;
    return image ? image->spriteName() : "<no image at " + path + ">";
  };
  for (int level = 1; level <= 4; ++level)
    for (int star = 1; star <= 3; ++star)
      EXPECT_EQ(spriteOf("Canvas/MainWorldPage/Level" + std::to_string(level) + "/Star" + std::to_string(star)),
                level <= 3 ? "ui_star_on" : "ui_star_off")
          << "level " << level << " star " << star;
  EXPECT_FALSE(shown("Canvas/MainWorldPage/Level4/LockedLevel4")) << "the third win opened the fourth";
  EXPECT_TRUE(shown("Canvas/MainWorldPage/Level5/LockedLevel5"));

  start();  // the store as the next run finds it
  engine::Prefs& prefs = eng().prefs();
  for (int level = 1; level <= 3; ++level) {
    EXPECT_EQ(prefs.getInt(ProgressKeys::levelStars(1, level)), 3) << level;
    EXPECT_EQ(prefs.getInt(ProgressKeys::levelLock(1, level + 1)), 1) << level;
    EXPECT_EQ(prefs.getInt(ProgressKeys::levelOpened(1, level + 1)), 1) << level;
  }
  EXPECT_FALSE(prefs.hasKey(ProgressKeys::levelStars(1, 4)));
  EXPECT_NE(prefs.getInt(ProgressKeys::levelLock(1, 5)), 1) << "three wins open three levels";
}

}  // namespace
