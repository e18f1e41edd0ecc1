// The sword-fight levels of the flat series as a player meets them: each
// level's recorded win ends on the win page and opens the next level by the
// series' table; each recorded loss ends on the lose page with the hero gone.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/ui/text.h"
#include "game/shipped_game.h"
#include "heroes/defender/Controls3.h"
#include "heroes/patta/Controls5.h"
#include "progress/CurrentLevel.h"
#include "progress/ProgressKeys.h"

namespace {

// One recorded playthrough and the ending it must reach. The two fields pick both the recording
// and the set of checks: {3, false} plays level 3's "-over.rec" and takes the lose branch.
struct FightDemo {
  int level;
  bool win;
};
// gtest finds this by argument-dependent lookup, so it must stay in FightDemo's namespace. A
// failing case then prints as "Level3Final-over" instead of raw bytes.
void PrintTo(const FightDemo& c, std::ostream* os) { *os << "Level" << c.level << "Final-" << (c.win ? "win" : "over"); }

class FightLevels : public ShippedGame, public ::testing::WithParamInterface<FightDemo> {
protected:
  // These are statics, so they carry values over from the previous test in the same process. They
  // are set here, before the test body loads a scene.
  FightLevels() {
    Controls5::isDead = false;
    Controls3::yakit = 500;
    CurrentLevel::instance = nullptr;
  }
  // This runs before the base class destructor, so eng_ is still a live member and can be torn
  // down early, ahead of clearing the pointer.
  ~FightLevels() override {
    // The level's number outlives its scene while the engine is torn down;
    // the next test starts from none.
    eng_.reset();
    CurrentLevel::instance = nullptr;
  }
};

TEST_P(FightLevels, DemoEndsOnItsPage) {
  const FightDemo& c = GetParam();
  const std::string scene = ProgressKeys::flatLevelScene(c.level);
  auto* input = eng().subsystem<engine::Input>();
  ASSERT_NE(input, nullptr);
  // The replay starts before the scene loads, so the recording is in place from the first frame.
  // The returned scene name must match, which catches a recording made for a different level.
  ASSERT_EQ(input->startReplay(kContent / "demos" / (scene + (c.win ? "-win.rec" : "-over.rec"))), scene);
  ASSERT_TRUE(eng().loadScene(scene));
  bool won = false, lost = false;
  // The cap is 9000 frames, 150 seconds at 60 a second, so a recording that never leads to a quit
  // fails the test instead of hanging it.
  for (int i = 0; i < 60 * 150 && !eng().quitRequested(); ++i) {
    engine::runOneFrame(eng(), 1.0f / 60.0f);
    // A win moves on to another scene before the run ends. Pages shown there must not count for
    // this level.
    if (eng().activeScene().name() != scene) continue;
    // Both flags latch, because the page may be gone when the loop ends. Page and zero time scale
    // must hold in the same frame, so a page over a running game does not count.
    won = won || (shown("Canvas/WinPage") && eng().timeScale() == 0);
    lost = lost || (shown("Canvas/LosePage") && eng().timeScale() == 0);
  }
  ASSERT_TRUE(eng().quitRequested()) << "the demo did not end";
  engine::Prefs& prefs = eng().prefs();
  if (c.win) {
    EXPECT_TRUE(won) << "no frozen win page";
    EXPECT_FALSE(lost);
    // Winning level 1 must store 1 under level 2's key and make 2 the current level. The same
    // holds for level 8, which must store level 9.
    EXPECT_EQ(prefs.getInt(ProgressKeys::flatLevel(c.level + 1)), 1);
    EXPECT_EQ(prefs.getInt(ProgressKeys::currentLevel), c.level + 1);
  } else {
    EXPECT_TRUE(lost) << "no frozen lose page";
    EXPECT_FALSE(won);
    // Unlike a win, a loss leaves the run in its own scene, so the page, the freeze and the hero
    // can be checked after the loop as well.
    EXPECT_EQ(eng().activeScene().name(), scene);
    EXPECT_TRUE(shown("Canvas/LosePage"));
    EXPECT_EQ(eng().timeScale(), 0.0f);
    EXPECT_FALSE(shown("Hero")) << "the fallen hero is hidden under the page";
    auto* lives = eng().find("Canvas/Hud/Stats/LivesText")->getComponent<engine::Text>();
    EXPECT_EQ(lives->text, "Lives x 0");
    // This asks whether the key exists, not what it holds, so even a stored 0 would fail.
    EXPECT_FALSE(prefs.hasKey(ProgressKeys::flatLevel(c.level + 1)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, FightLevels,
    ::testing::Values(FightDemo{1, true}, FightDemo{1, false}, FightDemo{2, true}, FightDemo{2, false},
                      FightDemo{3, true}, FightDemo{3, false}, FightDemo{4, true}, FightDemo{4, false},
                      FightDemo{5, true}, FightDemo{5, false}, FightDemo{6, true}, FightDemo{6, false},
                      FightDemo{7, true}, FightDemo{7, false}, FightDemo{8, true}, FightDemo{8, false}),
    [](const auto& info) {
      // gtest needs unique names made of letters, digits and underscores. The ending tells a
      // level's two cases apart, as in Level3Win and Level3Over.
      return "Level" + std::to_string(info.param.level) + (info.param.win ? "Win" : "Over");
    });

// Drives the heroes by pressing single keys and pad buttons live, where the level tests replay
// whole recordings.
class FightControls : public ShippedGame {
protected:
  FightControls() {
    Controls5::isDead = false;
    // The engine owns the input subsystem. This pointer is borrowed and is good only as long as
    // eng_ lives.
    input_ = eng_->subsystem<engine::Input>();
  }
  void start(const std::string& scene) {
    ASSERT_TRUE(eng_->loadScene(scene));
    frames(2);
  }
  // Presses a pad button or a key for two frames; true if `path` showed meanwhile.
  template <class B>
  bool press(B b, const std::string& path) {
    // The path is sampled after each of the two held frames and once more after the release frame,
    // so something visible in just one of these three still counts.
    bool seen = false;
    // The branch is chosen at compile time from the argument's type, so each instantiation
    // compiles just the call that accepts it.
    if constexpr (std::is_same_v<B, engine::PadButton>) input_->pressPad(b); else input_->pressKey(b);
    for (int i = 0; i < 2; ++i) {
      frames(1);
      seen = seen || shown(path);
    }
    if constexpr (std::is_same_v<B, engine::PadButton>) input_->releasePad(b); else input_->releaseKey(b);
    frames(1);
    return seen || shown(path);
  }
  float heroX() { return eng_->find("Hero")->transform().position().x; }

  engine::Input* input_ = nullptr;
};

TEST_F(FightControls, TheDefendersButtonsAnswerKeysAndPad) {
  using engine::Key;
  using engine::PadButton;
  start("Level1Final");
  EXPECT_TRUE(press(PadButton::Y, "Hero/StrikeRight"));
  frames(60);
  EXPECT_TRUE(press(PadButton::X, "Hero/StrikeLeft"));
  frames(60);
  EXPECT_TRUE(press(Key::D, "Hero/StrikeRight"));
  frames(60);
  EXPECT_TRUE(press(Key::A, "Hero/StrikeLeft"));
  frames(60 * 8);
  // The rest of the power strike checks depend on this indicator having appeared after the wait,
  // so the test stops here if it has not.
  ASSERT_TRUE(shown("Canvas/Hud/PowerStrike"));
  EXPECT_TRUE(press(PadButton::A, "Hero/StrikeLeft"));
  // press() has already returned, so the right cut must still be visible after the release frame,
  // while the left one could have shown in any sampled frame.
  EXPECT_TRUE(shown("Hero/StrikeRight")) << "the power strike cuts both ways";
  EXPECT_FALSE(shown("Canvas/Hud/PowerStrike"));
  frames(60 * 10);
  EXPECT_TRUE(press(Key::W, "Hero/StrikeRight"));
  EXPECT_FALSE(shown("Canvas/LosePage")) << "one soldier's blow lands once, not again and again";
  EXPECT_TRUE(press(PadButton::LeftStick, "Canvas/HowToPage"));
  EXPECT_EQ(eng_->timeScale(), 0.0f);
  // The result is ignored: press() also returns true if the page was still up in an early frame.
  // Closing is judged by the check that follows.
  press(Key::Return, "Canvas/HowToPage");
  EXPECT_FALSE(shown("Canvas/HowToPage"));
  EXPECT_TRUE(press(PadButton::Start, "Canvas/PausePage"));
  EXPECT_EQ(eng_->timeScale(), 0.0f);
  press(PadButton::Start, "Canvas/PausePage");
  EXPECT_FALSE(shown("Canvas/PausePage"));
  // Unpausing gives plain speed 1.0, not the 1.09 that the flat series test expects when this
  // level starts.
  EXPECT_FLOAT_EQ(eng_->timeScale(), 1.0f);
}

TEST_F(FightControls, TheWarriorWalksJumpsAndStrikesOnPadAndKeys) {
  using engine::Key;
  using engine::PadButton;
  start("Level5Final");
  for (auto [right, left] : {std::pair{PadButton::DpadRight, PadButton::DpadLeft}}) {
    float x = heroX();
    input_->pressPad(right);
    frames(30);
    input_->releasePad(right);
    frames(1);
    EXPECT_GT(heroX(), x + 1.5f);
    // The start point is read again, so the walk left is measured from where the walk right ended.
    x = heroX();
    input_->pressPad(left);
    frames(15);
    input_->releasePad(left);
    frames(1);
    EXPECT_LT(heroX(), x - 0.5f);
  }
  EXPECT_TRUE(press(PadButton::X, "Hero/Blade"));
  // A blade still out from the first strike would make the next press() pass by itself, so the
  // swing gets 40 frames to finish.
  frames(40);
  EXPECT_TRUE(press(Key::K, "Hero/Blade"));
  frames(40);
  // Both jumps are measured against this one standing height. The 60 frames between them give him
  // time to land, and each height is read 8 frames into the jump.
  const float y = eng_->find("Hero")->transform().position().y;
  input_->pressPad(PadButton::A);
  frames(8);
  input_->releasePad(PadButton::A);
  EXPECT_GT(eng_->find("Hero")->transform().position().y, y + 0.5f);
  frames(60);
  input_->pressKey(Key::I);
  frames(8);
  input_->releaseKey(Key::I);
  EXPECT_GT(eng_->find("Hero")->transform().position().y, y + 0.5f);
}

TEST_F(FightControls, TheWarriorAnswersReboundKeysAndHisHowToPageNamesThem) {
  using engine::Key;
  start("Level5Final");
  // Looks the label up on every call, so a later call sees text changed by a rebind.
  auto cell = [&](const std::string& name) {
    return eng_->find("Canvas/HowToPage/Panel/" + name)->getComponent<engine::Text>()->text;
  };
  ASSERT_TRUE(press(Key::H, "Canvas/HowToPage"));
  const std::pair<const char*, const char*> shipped[] = {{"J", "D-pad left"}, {"L", "D-pad right"}, {"I", "A"}, {"K", "X"}};
  // The labels count from 1 and the array from 0: shipped[1], L and D-pad right, is checked
  // against Keys2 and Pad2.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(cell("Keys" + std::to_string(i + 1)), shipped[i].first);
    EXPECT_EQ(cell("Pad" + std::to_string(i + 1)), shipped[i].second);
  }
  input_->bindKey("WarriorRight", Key::N);  // no bindings file here: in use for this run only
  input_->bindKey("WarriorStrike", Key::M);
  frames(1);
  EXPECT_EQ(cell("Keys2"), "N") << "the open page follows the rebind";
  EXPECT_EQ(cell("Keys4"), "M");
  press(Key::Return, "Canvas/HowToPage");
  ASSERT_FALSE(shown("Canvas/HowToPage"));

  // This one position serves both keys: L must leave him within 0.05 of it, then N must carry him
  // more than 0.8 past it.
  float x = heroX();
  input_->pressKey(Key::L);
  frames(20);
  input_->releaseKey(Key::L);
  frames(1);
  EXPECT_NEAR(heroX(), x, 0.05f) << "the old key no longer walks him";
  input_->pressKey(Key::N);
  frames(20);
  input_->releaseKey(Key::N);
  frames(1);
  EXPECT_GT(heroX(), x + 0.8f);
  // The old key is tried first, so the blade seen afterwards can only come from M.
  EXPECT_FALSE(press(Key::K, "Hero/Blade"));
  frames(40);
  EXPECT_TRUE(press(Key::M, "Hero/Blade"));
}

}  // namespace
