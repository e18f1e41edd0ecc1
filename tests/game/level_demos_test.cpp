// The shipped levels as a player meets them: the recorded demos replayed on
// the real content folder (a fall into a gap ending the run, and a
// three-star win of each level with its unlocks), the splash chain from the
// first scene, a few menu buttons, and the content check of the whole folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/store/sqlite_prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "flow/Goal.h"
#include "heroes/main/BulletController.h"
#include "heroes/main/Controls.h"
#include "heroes/main/MainPickups.h"
#include "menus/WinStars.h"
#include "persistence/SaveManager.h"
#include "progress/CurrentLevel.h"
#include "progress/ProgressKeys.h"
#include "shipped_game.h"

namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(GAME_SOURCE_DIR) / "content";
constexpr float kFrame = 1.0f / 60.0f;

using ShippedContent = ShippedGame;

class OverDemo : public ShippedContent, public ::testing::WithParamInterface<const char*> {};

TEST_P(OverDemo, FallingIntoTheFirstGapEndsTheRun) {
  replay(GetParam());
  EXPECT_TRUE(shown("Canvas/GameOverPage"));
  EXPECT_FALSE(shown("Canvas/WinPage"));
  EXPECT_EQ(textOf("Canvas/Hud/Stats/LivesText"), "Lives x 0");
  EXPECT_EQ(eng().timeScale(), 0.0f);
  EXPECT_EQ(eng().findObjectOfType<Controls>(), nullptr) << "the hero is hidden once the run is over";
  // Still frozen a second later: nothing runs on under the page.
  frames(60);
  EXPECT_EQ(eng().timeScale(), 0.0f);
  EXPECT_EQ(textOf("Canvas/Hud/Stats/LivesText"), "Lives x 0");
}

INSTANTIATE_TEST_SUITE_P(Levels, OverDemo,
                         ::testing::Values("Level1.1-over.rec", "Level1.2-over.rec", "Level1.3-over.rec", "Level1.4-over.rec", "Level1.5-over.rec",
                                           "Level1.6-over.rec", "Level1.7-over.rec", "Level1.8-over.rec",
                                           "Level1.9-over.rec"),
                         [](const auto& info) {
                           std::string n = info.param;
                           return "Level1_" + n.substr(7, n.find('-') - 7);
                         });

struct WinCase {
  int level;
  const char* demo;
};
void PrintTo(const WinCase& c, std::ostream* os) { *os << c.demo; }

class WinDemo : public ShippedContent, public ::testing::WithParamInterface<WinCase> {};

TEST_P(WinDemo, WinsWithThreeStarsAndOpensTheNextLevel) {
  const WinCase& c = GetParam();
  replay(c.demo);
  engine::Prefs& prefs = eng().prefs();
  EXPECT_EQ(prefs.getInt(ProgressKeys::levelLock(1, c.level + 1)), 1);
  EXPECT_EQ(prefs.getInt(ProgressKeys::levelOpened(1, c.level + 1)), 1);
  EXPECT_EQ(prefs.getInt(ProgressKeys::levelStars(1, c.level)), 3);
  ASSERT_TRUE(Orlu::Data::SaveManager::Instance);
  EXPECT_EQ(Orlu::Data::SaveManager::Instance->state.packSevenlevelUnlockedTill, c.level + 1);

  ASSERT_TRUE(Goal::instance);
  EXPECT_TRUE(Goal::instance->levelComplete());
  EXPECT_LT(Goal::instance->elapsed(), 65.0f);
  EXPECT_GT(Goal::instance->elapsed(), 45.0f) << "a level is about a minute of running";
  EXPECT_TRUE(shown("Canvas/WinPage"));
  EXPECT_EQ(eng().timeScale(), 0.0f);
  auto* stars = eng().find("Canvas/WinPage")->getComponent<WinStars>();
  ASSERT_NE(stars, nullptr);
  EXPECT_EQ(stars->shown(), 3);
  EXPECT_EQ(textOf("Canvas/WinPage/Panel/Time"), "Time " + textOf("Canvas/Hud/Timer/Text"));

  const std::string next = ProgressKeys::levelScene(1, c.level + 1);
  engine::Log::clear();
  click("Canvas/WinPage/Panel/Next");
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);
  if (eng().buildIndexOf(next) >= 0) {
    EXPECT_TRUE(eng().loading()) << "the next level loads in the background";
    EXPECT_EQ(eng().activeScene().name(), ProgressKeys::levelScene(1, c.level)) << "not switched at once";
    for (int i = 0; i < 600 && eng().activeScene().name() != next; ++i) frames(1);
    EXPECT_EQ(eng().activeScene().name(), next);
    EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);
  } else {
    // The next level is not built yet: the miss is logged and the win page stays.
    EXPECT_TRUE(engine::Log::contains(next));
    frames(30);
    EXPECT_EQ(eng().activeScene().name(), ProgressKeys::levelScene(1, c.level));
    EXPECT_TRUE(shown("Canvas/WinPage"));
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, WinDemo,
                         ::testing::Values(WinCase{1, "Level1.1-win.rec"}, WinCase{2, "Level1.2-win.rec"},
                                           WinCase{3, "Level1.3-win.rec"}, WinCase{4, "Level1.4-win.rec"},
                                           WinCase{5, "Level1.5-win.rec"}, WinCase{6, "Level1.6-win.rec"},
                                           WinCase{7, "Level1.7-win.rec"}, WinCase{8, "Level1.8-win.rec"},
                                           WinCase{9, "Level1.9-win.rec"}),
                         [](const auto& info) { return "Level1_" + std::to_string(info.param.level); });

// One fall into a lava pit sends Raje back to his checkpoint: the run is
// still won, but too slowly for the third star, and the page says so.
TEST_F(ShippedContent, OneFallIntoLavaCostsTheThirdStar) {
  replay("Level1.1-pit.rec");
  ASSERT_TRUE(Goal::instance);
  EXPECT_TRUE(Goal::instance->levelComplete());
  EXPECT_GE(Goal::instance->elapsed(), 65.0f);
  EXPECT_LT(Goal::instance->elapsed(), 70.0f);
  engine::Prefs& prefs = eng().prefs();
  EXPECT_EQ(prefs.getInt(ProgressKeys::levelStars(1, 1)), 2);
  EXPECT_EQ(prefs.getInt(ProgressKeys::levelOpened(1, 2)), 1);
  EXPECT_EQ(prefs.getInt(ProgressKeys::levelLock(1, 2)), 1);
  auto* stars = eng().find("Canvas/WinPage")->getComponent<WinStars>();
  ASSERT_NE(stars, nullptr);
  EXPECT_EQ(stars->shown(), 2);
  auto spriteOf = [&](const std::string& star) {
    auto* image = eng().find("Canvas/WinPage/Panel/" + star)->getComponent<engine::Image>();
    return image ? image->spriteName() : std::string();
  };
  EXPECT_EQ(spriteOf("star1"), "ui_star_on");
  EXPECT_EQ(spriteOf("star2"), "ui_star_on");
  EXPECT_EQ(spriteOf("star3"), "ui_star_off");
  EXPECT_NE(textOf("Canvas/WinPage/Panel/Message").find("65 s"), std::string::npos);
  EXPECT_EQ(textOf("Canvas/Hud/Stats/LivesText"), "Lives x 1") << "a pit costs time, not the life";
}

// The first level's win collects its crystals, the shield power-up and both
// bullet pickups on the way and spends one bullet on a soldier: the coins land in the save record
// and stay there through a restart, and the ranged strike stays armed.
TEST_F(ShippedContent, FirstLevelsPickupsCountAndTheRangedStrikeComesBack) {
  const fs::path store = fs::temp_directory_path() / ("pickups-demo-" + std::to_string(::getpid()) + ".db");
  fs::remove(store);
  BulletController::bulletCount = 0;
  eng().setPrefs(std::make_unique<engine::SqlitePrefs>(store));
  int crystals = 0;
  {
    ASSERT_TRUE(eng().loadScene("Level1.1"));
    frames(2);
    eng().forEachObject([&](engine::Object& o) { crystals += o.getComponent<Crystals>() ? 1 : 0; });
    ASSERT_GT(crystals, 10);
    EXPECT_FALSE(shown("Canvas/Hud/RangedButton")) << "no bullets yet";
    EXPECT_FALSE(eng().find("Canvas/Hud/ShieldButton")->getComponent<engine::Button>()->isInteractable());
  }
  replay("Level1.1-win.rec");
  ASSERT_TRUE(Goal::instance && Goal::instance->levelComplete());
  ASSERT_TRUE(Orlu::Data::SaveManager::Instance);
  EXPECT_EQ(Orlu::Data::SaveManager::Instance->state.coins, crystals) << "every crystal on the way is one coin";
  EXPECT_EQ(textOf("Canvas/Hud/Pickups/CrystalsText"), "Crystals: " + std::to_string(crystals) + " / 41");
  EXPECT_EQ(textOf("Canvas/Hud/Pickups/GoldText"), std::to_string(crystals));
  EXPECT_EQ(eng().prefs().getInt(ProgressKeys::bulletCount), 1) << "two picked up, one shot";
  EXPECT_TRUE(shown("Canvas/Hud/RangedButton"));
  auto* shield = eng().find("Canvas/Hud/ShieldButton")->getComponent<engine::Button>();
  ASSERT_NE(shield, nullptr);
  EXPECT_TRUE(shield->isInteractable()) << "the shield power-up on the way armed its button";

  // A restart: a new engine on the same store reads the coins back.
  eng_.reset();
  CurrentLevel::instance = nullptr;
  eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{kContent, true, false});
  eng().setPrefs(std::make_unique<engine::SqlitePrefs>(store));
  ASSERT_TRUE(eng().loadScene("Level1.1"));
  frames(2);
  ASSERT_TRUE(Orlu::Data::SaveManager::Instance);
  EXPECT_EQ(Orlu::Data::SaveManager::Instance->state.coins, crystals);
  EXPECT_EQ(textOf("Canvas/Hud/Pickups/GoldText"), std::to_string(crystals));
  EXPECT_TRUE(shown("Canvas/Hud/RangedButton")) << "the kept bullet shows the button from the start";
  eng_.reset();
  fs::remove(store);
}

TEST_F(ShippedContent, BootKeepsTheServicesAndRunsTheSplashesIntoTheMenu) {
  ASSERT_TRUE(eng().loadScene(0));
  frames(3);
  EXPECT_EQ(eng().activeScene().name(), "Boot") << "the studio splash shows first";
  ASSERT_TRUE(Orlu::Data::SaveManager::Instance);
  EXPECT_EQ(Orlu::Data::SaveManager::Instance->object().name(), "SaveManager");
  // The lock flags of a fresh install exist once Boot has run.
  EXPECT_TRUE(eng().prefs().hasKey(ProgressKeys::levelLock(1, 2)));
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f) << "the game runs at its normal speed";
  // Six seconds of game time on the studio splash, four on the title.
  int frame = 3;
  for (; frame < 60 * 12 && eng().activeScene().name() == "Boot"; ++frame) frames(1);
  EXPECT_EQ(eng().activeScene().name(), "LogoShow");
  EXPECT_NEAR(frame / 60.0 * 1.09, 6.0, 0.05);
  int title = frame;
  for (; frame < 60 * 12 && eng().activeScene().name() == "LogoShow"; ++frame) frames(1);
  EXPECT_EQ(eng().activeScene().name(), "MainMenu");
  EXPECT_NEAR((frame - title) / 60.0 * 1.09, 4.0, 0.05);
  frames(2);
  // The menu's own copies of the long-lived objects gave way to Boot's.
  int saveManagers = 0;
  eng().forEachObject([&](engine::Object& o) {
    if (o.getComponent<Orlu::Data::SaveManager>() && !o.destroyRequested()) ++saveManagers;
  });
  EXPECT_EQ(saveManagers, 1);
}

struct MenuCase {
  const char* scene;
  const char* button;
  const char* leadsTo;
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.scene << "/" << c.button << " -> " << c.leadsTo; }

class MenuButtons : public ShippedContent, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuButtons, LeadSomewhere) {
  const MenuCase& c = GetParam();
  ASSERT_TRUE(eng().loadScene(c.scene));
  frames(2);
  ASSERT_EQ(eng().activeScene().name(), c.scene);
  click(std::string("Canvas/") + c.button);
  frames(2);
  EXPECT_EQ(eng().activeScene().name(), c.leadsTo);
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuButtons,
                         ::testing::Values(MenuCase{"MainMenu", "Play", "World"},
                                           MenuCase{"World", "HomeButton", "MainMenu"}),
                         [](const auto& info) { return std::string(info.param.scene) + "_" + info.param.button; });

// The world map's buttons follow the build list: every built level, once
// opened, loads from its button; the rest say "soon" and cannot be pressed.
TEST_F(ShippedContent, WorldMapButtonsLoadEveryBuiltLevel) {
  for (int n = 2; n <= 10; ++n) eng().prefs().setInt(ProgressKeys::levelLock(1, n), 1);
  int built = 0;
  for (int n = 1; n <= 10; ++n) {
    const std::string scene = ProgressKeys::levelScene(1, n);
    const std::string button = "Canvas/MainWorldPage/Level" + std::to_string(n);
    ASSERT_TRUE(eng().loadScene("World"));
    frames(2);
    click("Canvas/LevelStage/Packs1/World1Pack");
    frames(2);
    ASSERT_TRUE(shown("Canvas/MainWorldPage"));
    const bool isBuilt = eng().buildIndexOf(scene) >= 0;
    EXPECT_EQ(shown(button + "/Soon"), !isBuilt) << scene;
    EXPECT_FALSE(shown(button + "/LockedLevel" + std::to_string(n))) << scene;
    if (!isBuilt) continue;
    ++built;
    click(button);
    for (int i = 0; i < 900 && eng().activeScene().name() != scene; ++i) frames(1);
    EXPECT_EQ(eng().activeScene().name(), scene) << "the button of " << scene << " loads it";
  }
  EXPECT_GE(built, 9);
}

// The menu's kids page opens the drawing board, its stories page the two
// festival scenes.
struct MenuPageCase {
  const char* pageButton;
  const char* link;
  const char* leadsTo;
};
void PrintTo(const MenuPageCase& c, std::ostream* os) { *os << c.link << " -> " << c.leadsTo; }

class MenuPageLinks : public ShippedContent, public ::testing::WithParamInterface<MenuPageCase> {};

TEST_P(MenuPageLinks, OpenTheirScenes) {
  const MenuPageCase& c = GetParam();
  ASSERT_TRUE(eng().loadScene("MainMenu"));
  frames(2);
  click(std::string("Canvas/") + c.pageButton);
  frames(1);
  click(c.link);
  frames(2);
  EXPECT_EQ(eng().activeScene().name(), c.leadsTo);
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuPageLinks,
                         ::testing::Values(MenuPageCase{"KidsButton", "Canvas/KidsPage/Panel/Draw", "KidsDraw"},
                                           MenuPageCase{"StoriesButton", "Canvas/MardaniPage/Panel/Devi", "devi pooja"},
                                           MenuPageCase{"StoriesButton", "Canvas/MardaniPage/Panel/Zorv", "zorv jayanti"}),
                         [](const auto& info) { return std::string(info.param.link).substr(std::string(info.param.link).rfind('/') + 1); });

TEST_F(ShippedContent, ContentFolderPassesTheCheck) {
  auto problems = engine::checkContent(eng());
  std::string all;
  for (auto& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
  ASSERT_GE(eng().buildList().size(), 6u);
  EXPECT_EQ(eng().buildList()[0], "Boot");
  EXPECT_EQ(eng().buildList()[1], "Level1.1");
}

// The level and menu scenes are generated; a hand edit that the generator would undo is caught here.
TEST_F(ShippedContent, GeneratedLevelsMatchTheirGenerator) {
  if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  for (const char* generator : {"gen_levels.py", "gen_menus.py", "gen_creep.py", "gen_ride.py", "gen_fight.py", "gen_festival.py",
                                "gen_kidsdraw.py"}) {
    std::string cmd = "python3 '" + (fs::path(GAME_SOURCE_DIR) / "tools" / generator).string() + "' --check";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "run tools/" << generator;
  }
}

}  // namespace
