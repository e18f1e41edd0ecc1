// The archery levels as shipped: each level's recorded win and loss replayed
// on the real content (the page that ends it, the unlock of the next level
// of the flat series, every arrow back in the pool or stuck in a live target
// when the range ends), the gamepad's and the keyboard's aim through the
// named inputs the player can rebind, the how-to page naming them, the pause
// page, and the generator's files up to date.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "archery/ArcheryRange.h"
#include "archery/Bows.h"
#include "archery/ObjectsPooler.h"
#include "archery/RotateArrow.h"
#include "archery/Target.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "progress/ProgressKeys.h"
#include "shipped_game.h"

namespace {

namespace fs = std::filesystem;
// Drives the shipped levels through the input subsystem, as a player would, and reads the results
// from the pages, the saved progress and the bow in the scene. A level must be loaded and stepped
// a little before its bow is looked up. Recorded runs cover whole games, while the shorter tests
// set keys, pad or pointer and step frames, since input takes effect as frames run. Tests that
// change bindings use a folder of their own, so a player's file is not touched.
const fs::path kContent = fs::path(GAME_SOURCE_DIR) / "content";
constexpr float kFrame = 1.0f / 60.0f;

class ArcheryLevels : public ShippedGame {
protected:
  // Where every arrow of the range is: free in the pool, or stuck in a target that is up.
  void expectArrowsPutAway() {
    ObjectsPooler* pool = ObjectsPooler::instance;
    ASSERT_NE(pool, nullptr);
    int free = 0, stuck = 0;
    eng().forEachObject([&](engine::Object& o) {
      auto* arrow = o.getComponent<RotateArrow>();
      if (!arrow) return;
      // Free means both inactive and a child of the pool; an inactive arrow left elsewhere falls
      // through to the target check and fails there.
      if (!o.activeInHierarchy() && o.parent() == &pool->object()) {
        ++free;
        return;
      }
      engine::Object* holder = o.parent();
      // The tests run from left to right, so an arrow without a parent stops at the holder check
      // before its components are asked for.
      bool inTarget = arrow->CollisionOccurred() && holder && holder->getComponent<Target>() && holder->activeInHierarchy();
      EXPECT_TRUE(inTarget) << o.path() << " is neither in the pool nor in a live target";
      ++stuck;
    });
    // Guards against passing because no arrow was found at all.
    EXPECT_GT(free + stuck, 0);
  }
};

struct DemoCase {
  const char* demo;
  int level;
  bool win;
};
void PrintTo(const DemoCase& c, std::ostream* os) { *os << c.demo; }

class ArcheryDemo : public ArcheryLevels, public ::testing::WithParamInterface<DemoCase> {};

// Plays a recording until it asks the engine to quit. The state of the range is checked once, in
// the first frame that shows the expected page, because a win goes on to another scene; saved
// progress is checked after the end.
TEST_P(ArcheryDemo, EndsOnItsPageAndOpensTheNextLevelOnlyOnAWin) {
  const DemoCase& c = GetParam();
  auto* input = eng().subsystem<engine::Input>();
  // The replay names the scene it was recorded in, which must be this level's, and it is started
  // before the scene loads so the input lines up from the first frame.
  std::string scene = input->startReplay(kContent / "demos" / c.demo);
  ASSERT_EQ(scene, ProgressKeys::flatLevelScene(c.level));
  ASSERT_TRUE(eng().loadScene(scene));
  const std::string page = c.win ? "Canvas/WinPage" : "Canvas/LosePage";
  const std::string other = c.win ? "Canvas/LosePage" : "Canvas/WinPage";
  bool ended = false;
  // At most 7200 frames, two minutes at 60 a second, so a recording that never ends fails instead
  // of hanging.
  for (int i = 0; i < 60 * 120 && !eng().quitRequested(); ++i) {
    frames(1);
    // The scene's name is compared too, so that a page of the following level cannot be mistaken
    // for this one's.
    if (!ended && eng().activeScene().name() == scene && shown(page)) {
      ended = true;
      EXPECT_FALSE(shown(other));
      EXPECT_EQ(eng().timeScale(), 0.0f);
      ASSERT_NE(ArcheryRange::instance, nullptr);
      EXPECT_EQ(ArcheryRange::instance->Won(), c.win);
      // Ties the verdict to the count: a win needs the score to reach the target number, and a
      // loss must have stayed below it.
      EXPECT_EQ(ArcheryRange::instance->Score() >= ArcheryRange::instance->targetsToWin, c.win);
      EXPECT_EQ(textOf("Canvas/Hud/Stats/ScoreText"),
                "Hits " + std::to_string(ArcheryRange::instance->Score()) + " / " +
                    std::to_string(ArcheryRange::instance->targetsToWin));
      if (!c.win) {
        EXPECT_EQ(textOf("Canvas/Hud/Stats/QuiverText"), "Arrows 0");
        EXPECT_EQ(textOf("Canvas/LosePage/Panel/Message"),
                  "Out of arrows with " + std::to_string(ArcheryRange::instance->Score()) + " of " +
                      std::to_string(ArcheryRange::instance->targetsToWin) + " targets down.");
      }
      expectArrowsPutAway();
    }
  }
  ASSERT_TRUE(eng().quitRequested()) << c.demo << " did not end";
  ASSERT_TRUE(ended) << c.demo << " never showed " << page;
  engine::Prefs& prefs = eng().prefs();
  const std::string next = ProgressKeys::flatLevelScene(c.level + 1);
  if (c.win) {
    EXPECT_EQ(prefs.getInt(ProgressKeys::flatLevel(c.level + 1)), 1);
    EXPECT_EQ(prefs.getInt(ProgressKeys::currentLevel), c.level + 1);
    // Gives the next scene a few frames to become the active one.
    frames(3);
    // The last level covered may lead to a scene outside the build list, where buildIndexOf is
    // negative; then the scene's name must appear in the log instead.
    if (eng().buildIndexOf(next) >= 0) {
      EXPECT_EQ(eng().activeScene().name(), next) << "the next button loads the next level";
      EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f) << "which runs at the game's speed";
    } else {
      EXPECT_TRUE(engine::Log::contains(next)) << "a level not built yet is logged";
    }
  } else {
    // The key must be absent, not merely zero, so a loss leaves no trace of the next level in the
    // progress.
    EXPECT_FALSE(prefs.hasKey(ProgressKeys::flatLevel(c.level + 1)));
    EXPECT_EQ(eng().activeScene().name(), scene);
    EXPECT_TRUE(shown(page));
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ArcheryDemo,
                         ::testing::Values(DemoCase{"Level25Final-win.rec", 25, true},
                                           DemoCase{"Level25Final-over.rec", 25, false},
                                           DemoCase{"Level26Final-win.rec", 26, true},
                                           DemoCase{"Level26Final-over.rec", 26, false},
                                           DemoCase{"Level27Final-win.rec", 27, true},
                                           DemoCase{"Level27Final-over.rec", 27, false}),
                         [](const auto& info) {
                           std::string n = info.param.demo;
                           // Test names may not hold dots or dashes, so Level25Final-win.rec
                           // becomes Level25Final_win_rec. The cast matters because isalnum is
                           // undefined for negative characters.
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST_F(ArcheryLevels, TheGamepadsStickAimsAndItsTriggerDrawsAndLooses) {
  ASSERT_TRUE(eng().loadScene("Level26Final"));
  frames(2);
  auto* bow = eng().findObjectOfType<MultipleArrow>();
  ASSERT_NE(bow, nullptr);
  ASSERT_EQ(bow->LoadedArrows(), 3);
  auto* input = eng().subsystem<engine::Input>();
  // Stick up and to the right, trigger half way: aimed up-right at half strength.
  input->movePadAxis(engine::PadAxis::LeftX, 0.7f);
  // Negative is up on the stick's vertical axis, so equal amounts right and up aim at 45 degrees.
  input->movePadAxis(engine::PadAxis::LeftY, -0.7f);
  input->movePadAxis(engine::PadAxis::RightTrigger, 0.6f);
  frames(3);
  EXPECT_TRUE(bow->ArrowPrepared());
  // The trigger's travel is the draw length itself: 0.6 gives 0.6.
  EXPECT_NEAR(bow->Length(), 0.6f, 0.03f);
  engine::Vec3 r = bow->transform().right();
  EXPECT_NEAR(std::atan2(r.y, r.x) * engine::kRadToDeg, 45, 1.5f);
  // Letting the trigger back to zero is the release. This bow looses one arrow at a time, so two
  // of its three remain a frame later.
  input->movePadAxis(engine::PadAxis::RightTrigger, 0);
  frames(1);
  EXPECT_EQ(bow->LoadedArrows(), 2) << "the volley has begun";
  EXPECT_TRUE(bow->object().getComponent<MultipleArrow>());
}

TEST_F(ArcheryLevels, ThePausePageFreezesTheRangeAndItsPressesDoNotAim) {
  ASSERT_TRUE(eng().loadScene("Level25Final"));
  frames(2);
  auto* bow = eng().findObjectOfType<SingleArrow>();
  ASSERT_NE(bow, nullptr);
  click("Canvas/Hud/PauseButton");
  frames(1);
  EXPECT_TRUE(shown("Canvas/PausePage"));
  EXPECT_EQ(eng().timeScale(), 0.0f);
  auto* input = eng().subsystem<engine::Input>();
  // The press is held and let go entirely while the page is up; the bow must neither prepare nor
  // lose its arrow.
  input->pressPointer({200, 300});
  frames(2);
  input->releasePointer();
  frames(1);
  EXPECT_FALSE(bow->ArrowPrepared());
  EXPECT_EQ(bow->LoadedArrows(), 1);
  click("Canvas/PausePage/Panel/Resume");
  frames(1);
  EXPECT_FALSE(shown("Canvas/PausePage"));
  // Closing a page must restore the running speed, or the range would stay frozen; the help page
  // goes through the same steps.
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.0f);
  click("Canvas/Hud/HelpButton");
  frames(1);
  EXPECT_TRUE(shown("Canvas/HowToPage"));
  EXPECT_EQ(eng().timeScale(), 0.0f);
  click("Canvas/HowToPage/Panel/Close");
  frames(1);
  EXPECT_FALSE(shown("Canvas/HowToPage"));
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.0f);
}

// The player's own bindings file, in a folder of its own for the test.
class ArcheryBindings : public ArcheryLevels {
protected:
  ArcheryBindings() {
    // A writable array, since mkdtemp replaces the X's in place with a unique ending. If the
    // folder cannot be made, dir_ stays empty, and the tests check for that before using file().
    char tmpl[] = "/tmp/archery-bindings-XXXXXX";
    if (mkdtemp(tmpl)) dir_ = tmpl;
  }
  ~ArcheryBindings() override {
    // The check keeps remove_all from being called with an empty path.
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  fs::path file() const { return dir_ / "controls.json"; }
  fs::path dir_;
};

// A key or a controller button, pressed or let go.
struct Control {
  // Says which enumeration the code belongs to; the number alone does not tell a key from a
  // button.
  bool pad;
  int code;
  // The code is cast to both types, but only the one chosen by the flag reaches the input
  // subsystem.
  void set(engine::Input& in, bool down) const {
    auto k = static_cast<engine::Key>(code);
    auto b = static_cast<engine::PadButton>(code);
    if (pad) down ? in.pressPad(b) : in.releasePad(b);
    else down ? in.pressKey(k) : in.releaseKey(k);
  }
};
constexpr Control key(engine::Key k) { return {false, static_cast<int>(k)}; }
constexpr Control pad(engine::PadButton b) { return {true, static_cast<int>(b)}; }

enum class BowAct { Raise, Lower, Shoot };
struct BowControlCase {
  const char* name;
  BowAct act;
  Control shipped, rebound;
  // JSON text that replaces a single list of one axis, so the other controls keep their shipped
  // bindings.
  const char* file;  // the player's bindings that move the action
};
void PrintTo(const BowControlCase& c, std::ostream* os) { *os << c.name; }

class BowControls : public ArcheryBindings, public ::testing::WithParamInterface<BowControlCase> {
protected:
  // Measured from the bow's own direction, so it shows where the bow really points, whatever moved
  // it.
  float angle(const MultipleArrow& bow) {
    engine::Vec3 r = bow.transform().right();
    return std::atan2(r.y, r.x) * engine::kRadToDeg;
  }
  // Holds `c` for half a second and lets go: whether the bow did the act.
  bool works(MultipleArrow& bow, const Control& c, BowAct act) {
    auto& in = *eng().subsystem<engine::Input>();
    frames(60);  // a fresh volley on the string
    EXPECT_EQ(bow.LoadedArrows(), 3);
    const float before = angle(bow);
    c.set(in, true);
    frames(30);
    const float held = angle(bow);
    // Read while the control is still down, because letting go looses the arrows and ends the
    // draw.
    const bool drawn = bow.ArrowPrepared() && bow.Length() > 0.3f;
    c.set(in, false);
    frames(1);
    switch (act) {
      case BowAct::Raise: return held > before + 10;
      case BowAct::Lower: return held < before - 10;
      // Both parts are needed: a draw alone does not show that letting go shoots, and a missing
      // arrow alone does not show that the control drew the bow.
      case BowAct::Shoot: return drawn && bow.LoadedArrows() < 3;
    }
    return false;
  }
};

TEST_P(BowControls, EachActionWorksThroughItsNamedInputAndMovesWithARebinding) {
  const BowControlCase& c = GetParam();
  ASSERT_FALSE(dir_.empty());
  ASSERT_TRUE(eng().loadScene("Level26Final"));
  frames(2);
  auto* bow = eng().findObjectOfType<MultipleArrow>();
  ASSERT_NE(bow, nullptr);
  auto* in = eng().subsystem<engine::Input>();
  // The pair is tried both before and after the rebinding, with the answers swapped. This rules
  // out a new control that worked all along and an old one that was merely joined by the new.
  EXPECT_TRUE(works(*bow, c.shipped, c.act)) << "the shipped binding";
  EXPECT_FALSE(works(*bow, c.rebound, c.act)) << "the other control does nothing yet";

  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before it is read back on the next line.
  std::ofstream(file(), std::ios::binary) << c.file;
  ASSERT_TRUE(in->loadUserBindings(file())) << in->userBindingsProblem();
  EXPECT_TRUE(works(*bow, c.rebound, c.act)) << "the player's binding";
  EXPECT_FALSE(works(*bow, c.shipped, c.act)) << "the shipped one no longer works it";
}

using engine::Key;
using engine::PadButton;
// BowTurn raises with its positive side and lowers with its negative one, and BowDraw uses just
// the positive side. Keys and pad buttons are separate lists, so the cases rebind one or the
// other.
INSTANTIATE_TEST_SUITE_P(
    Shipped, BowControls,
    ::testing::Values(BowControlCase{"RaiseByKey", BowAct::Raise, key(Key::W), key(Key::I),
                                     R"({"axes":{"BowTurn":{"positive":["I"]}}})"},
                      BowControlCase{"LowerByKey", BowAct::Lower, key(Key::Down), key(Key::K),
                                     R"({"axes":{"BowTurn":{"negative":["K"]}}})"},
                      BowControlCase{"RaiseByPad", BowAct::Raise, pad(PadButton::DpadUp), pad(PadButton::Y),
                                     R"({"axes":{"BowTurn":{"padPositive":["Y"]}}})"},
                      BowControlCase{"DrawByKey", BowAct::Shoot, key(Key::Space), key(Key::F),
                                     R"({"axes":{"BowDraw":{"positive":["F"]}}})"},
                      BowControlCase{"DrawByPad", BowAct::Shoot, pad(PadButton::RightShoulder), pad(PadButton::X),
                                     R"({"axes":{"BowDraw":{"padPositive":["X"]}}})"}),
    [](const auto& info) { return std::string(info.param.name); });

// A draw held down while a page is up (the pad's shoulder button, while the
// page is closed by the pointer) does not draw the bow when the range goes
// on; the next press does.
TEST_F(ArcheryLevels, ADrawHeldFromAPageDoesNotDrawTheBow) {
  ASSERT_TRUE(eng().loadScene("Level26Final"));
  frames(2);
  auto* bow = eng().findObjectOfType<MultipleArrow>();
  ASSERT_NE(bow, nullptr);
  auto* in = eng().subsystem<engine::Input>();
  click("Canvas/Hud/HelpButton");
  frames(1);
  ASSERT_TRUE(shown("Canvas/HowToPage"));
  // Pressed after the page has opened, so the bow has not seen the press begin while the range was
  // running.
  in->pressPad(engine::PadButton::RightShoulder);
  frames(10);
  click("Canvas/HowToPage/Panel/Close");
  // A third of a second for a wrongly accepted draw to show itself before the check.
  frames(20);
  ASSERT_FALSE(shown("Canvas/HowToPage"));
  ASSERT_FLOAT_EQ(eng().timeScale(), 1.0f);
  EXPECT_FALSE(bow->ArrowPrepared()) << "held since before the range went on";
  // The release must be harmless as well, since letting go is what shoots. After it the button
  // counts as new, and the next press draws.
  in->releasePad(engine::PadButton::RightShoulder);
  frames(2);
  EXPECT_EQ(bow->LoadedArrows(), 3) << "nothing was shot";
  in->pressPad(engine::PadButton::RightShoulder);
  frames(20);
  EXPECT_TRUE(bow->ArrowPrepared());
  in->releasePad(engine::PadButton::RightShoulder);
  frames(1);
  EXPECT_LT(bow->LoadedArrows(), 3);
}

// The how-to page lists the keyboard's and the gamepad's actions with what
// works them as bound now, and follows a rebinding.
TEST_F(ArcheryBindings, TheHowToPageNamesTheBoundKeysAndButtons) {
  ASSERT_FALSE(dir_.empty());
  ASSERT_TRUE(eng().loadScene("Level25Final"));
  frames(2);
  auto* in = eng().subsystem<engine::Input>();
  // The folder is fresh and holds no such file, so this also shows that a missing bindings file is
  // accepted and leaves the shipped bindings in force.
  ASSERT_TRUE(in->loadUserBindings(file()));
  click("Canvas/Hud/HelpButton");
  frames(1);
  ASSERT_TRUE(shown("Canvas/HowToPage"));
  const std::string row = "Canvas/HowToPage/Panel/";
  struct Row {
    // Number of the row on the page, from 1; it is appended to Action, Keys and Pad to find the
    // three text objects.
    int n;
    const char* action;
    const char* keys;
    const char* pad;
  };
  const Row rows[] = {{1, "Raise the aim", "W / Up", "D-pad up"},
                      {2, "Lower the aim", "S / Down", "D-pad down"},
                      {3, "Hold to draw, let go to shoot", "Space", "RB"},
                      {4, "Pause", "P", "Start"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.action);
    const std::string n = std::to_string(r.n);
    EXPECT_EQ(textOf(row + "Action" + n), r.action);
    EXPECT_EQ(textOf(row + "Keys" + n), r.keys);
    EXPECT_EQ(textOf(row + "Pad" + n), r.pad);
  }
  // Rebinding replaces the list for that side and device: Space gives way to F, while the pad's
  // D-pad up gives way to Y and leaves W and Up alone. The page stays open, so the texts must
  // change on the next frame.
  ASSERT_TRUE(in->bindKey("BowDraw+", engine::Key::F));
  ASSERT_TRUE(in->bindPad("BowTurn+", engine::PadButton::Y));
  frames(1);
  EXPECT_EQ(textOf(row + "Keys3"), "F");
  EXPECT_EQ(textOf(row + "Pad1"), "Y");
  EXPECT_EQ(textOf(row + "Keys1"), "W / Up") << "the rest as it was";
}

// Where the range has a bow switch, its key and its pad button show the next
// bow in turn, not while the range is paused; the how-to page names them.
TEST_F(ArcheryLevels, TheSwitchKeyAndButtonShowTheNextBow) {
  ASSERT_TRUE(eng().loadScene("Level27Final"));
  frames(2);
  auto* in = eng().subsystem<engine::Input>();
  // Gives the first visible bow in switching order, or an empty string if none is shown.
  auto shownBow = [&]() -> std::string {
    for (const char* b : {"BowArrowBow", "MultipleArrowBow", "TripleArrowBow"})
      if (shown(b)) return b;
    return "";
  };
  ASSERT_EQ(shownBow(), "TripleArrowBow");
  // Pressed and let go with frames between, so that it counts as one press and moves on by one
  // bow: from the third round to the first, then by the pad to the second.
  in->pressKey(engine::Key::Q);
  frames(2);
  in->releaseKey(engine::Key::Q);
  frames(2);
  EXPECT_EQ(shownBow(), "BowArrowBow") << "round to the first";
  in->pressPad(engine::PadButton::LeftShoulder);
  frames(2);
  in->releasePad(engine::PadButton::LeftShoulder);
  frames(2);
  EXPECT_EQ(shownBow(), "MultipleArrowBow");

  click("Canvas/Hud/HelpButton");
  frames(1);
  ASSERT_TRUE(shown("Canvas/HowToPage"));
  EXPECT_EQ(textOf("Canvas/HowToPage/Panel/Keys5"), "Q");
  EXPECT_EQ(textOf("Canvas/HowToPage/Panel/Pad5"), "LB");
  // The same key as before, now with the page up; the bow must still be the second one afterwards.
  in->pressKey(engine::Key::Q);
  frames(2);
  in->releaseKey(engine::Key::Q);
  frames(2);
  EXPECT_EQ(shownBow(), "MultipleArrowBow") << "kept while the page is up";
}

TEST(ArcheryContent, GeneratedFilesMatchTheirGenerator) {
  // The script's path is quoted so that a folder name with spaces stays one argument. Any exit
  // status other than zero fails the test, including the one given when python3 cannot be run.
  std::string cmd = "python3 '" + (fs::path(GAME_SOURCE_DIR) / "tools" / "gen_archery.py").string() + "' --check";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "run tools/gen_archery.py";
}

}  // namespace
