// Buttons: hit testing (the topmost catching element takes the press),
// press/release/click events bound to operations, states and their colours,
// and presses arriving through the input subsystem (mouse and touches).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/input/input.h"
#include "ui_fixture.h"

using namespace engine;
using ui_test::centreOf;
using ui_test::RectPlacement;

namespace {

// Counts the operations bound to it, as a hero's button relay would.
struct UiProbe : Component {
  int hits = 0;
  int total = 0;
  // Both operations overwrite this, so it names the bound call that ran most recently; the
  // listener test uses it to tell order.
  std::string last;
  void hit() { ++hits; last = "hit"; }
  void add(int n) { total += n; last = "add"; }
};
// Runs during static initialisation, before any test. The names given here are the strings that
// callOn and the JSON scenes must use: "UiProbe", "Hit" and "Add".
const Registration<UiProbe> kProbe("UiProbe", [](auto& t) { t.op("Hit", &UiProbe::hit).op("Add", &UiProbe::add); });

// Dereferences the component without a null check, so the object must already hold a UiProbe, as
// SetUp arranges before its first call.
EventCall callOn(Object& o, const std::string& op, OpArg arg = {}) {
  return EventCall::to(*o.getComponent<UiProbe>(), op, std::move(arg));
}

}  // namespace

class ButtonTest : public ui_test::UiFixture {
protected:
  void SetUp() override {
    UiFixture::SetUp();
    cv_ = &canvas(0);
    probeObj_ = &engine_->createObject("Relay");
    probe_ = &probeObj_->addComponent<UiProbe>();
    // A full-screen backdrop that is itself a button, and a button on top of it.
    back_ = &button("Back", *cv_, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    // Each event adds its own decimal digit to the total: 100 for a backdrop press, 1 for a jump
    // press, 10 for a jump release. A total of 11 therefore means the jump button was pressed and
    // released, and nothing else fired.
    back_->onPress.calls.push_back(callOn(*probeObj_, "Add", 100));
    // Added after the backdrop in the same canvas, so it lies on top. On a 1280x720 screen it
    // spans x 1120 to 1260 and, counted from the bottom, y 20 to 160.
    jump_ = &button("Jump", *cv_, {{1, 0}, {1, 0}, {1, 0}, {140, 140}, {-20, 20}});
    jump_->onPress.calls.push_back(callOn(*probeObj_, "Add", 1));
    jump_->onRelease.calls.push_back(callOn(*probeObj_, "Add", 10));
    jump_->onClick.calls.push_back(callOn(*probeObj_, "Hit"));
    engine_->runFrames(1);
  }

  Vec2 onJump() { return centreOf(jump_->object()); }
  // Lies on the backdrop but well away from the jump button, so it serves as the "outside" point.
  Vec2 onBack() { return {100, 100}; }

  Object* cv_ = nullptr;
  Object* probeObj_ = nullptr;
  UiProbe* probe_ = nullptr;
  Button* back_ = nullptr;
  Button* jump_ = nullptr;
};

TEST_F(ButtonTest, TopmostButtonTakesThePressAndWhatLiesUnderGetsNone) {
  EXPECT_EQ(ui_->buttonAt(onJump()), jump_);
  EXPECT_EQ(ui_->buttonAt(onBack()), back_);
  ui_->pointerDown(-1, onJump());
  EXPECT_EQ(probe_->total, 1);  // the jump press only, not the backdrop's 100
  EXPECT_TRUE(jump_->isPressed());
  EXPECT_FALSE(back_->isPressed());
  // The release carries the same pointer id as the press, which is how the two are paired. It adds
  // 10 to the earlier 1 and also completes the click.
  ui_->pointerUp(-1, onJump());
  EXPECT_EQ(probe_->total, 11);
  EXPECT_EQ(probe_->hits, 1);
}

TEST_F(ButtonTest, ClickNeedsPressAndReleaseInside) {
  struct Case {
    const char* what;
    bool pressInside, releaseInside;
    int total, clicks;
  };
  // Dragging out still gives the jump button its release, hence 1 + 10 = 11, but no click.
  // Dragging in gives it neither: only the backdrop's press counts, 100, and the backdrop has no
  // release or click calls bound.
  const Case cases[] = {
      {"inside, inside", true, true, 11, 1},
      {"inside, dragged out", true, false, 11, 0},
      {"outside, dragged in", false, true, 100, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one probe, so without this reset the second case would start from the first
    // one's 11 and read 22.
    probe_->total = probe_->hits = 0;
    ui_->pointerDown(-1, c.pressInside ? onJump() : onBack());
    ui_->pointerUp(-1, c.releaseInside ? onJump() : onBack());
    EXPECT_EQ(probe_->total, c.total);
    EXPECT_EQ(probe_->hits, c.clicks);
    EXPECT_FALSE(jump_->isPressed());
  }
}

TEST_F(ButtonTest, DisabledButtonTakesThePressButFiresNothing) {
  // The button remains the hit target while disabled. If it let the press through, the backdrop
  // would add 100 to the total.
  jump_->setInteractable(false);
  ui_->pointerDown(-1, onJump());
  ui_->pointerUp(-1, onJump());
  EXPECT_EQ(probe_->total, 0);  // neither the jump nor the backdrop under it
  EXPECT_EQ(probe_->hits, 0);
  EXPECT_FALSE(jump_->isPressed());
}

TEST_F(ButtonTest, HiddenOrDisabledElementsCatchNothing) {
  // Each switch is put back before the next is tried, so every lookup tests one cause alone.
  jump_->object().setActive(false);
  EXPECT_EQ(ui_->buttonAt(onJump()), back_);
  jump_->object().setActive(true);
  jump_->target()->setEnabled(false);  // no image: nothing to hit on the button
  EXPECT_EQ(ui_->buttonAt(onJump()), back_);
  jump_->target()->setEnabled(true);
  jump_->target()->raycastTarget = false;
  EXPECT_EQ(ui_->buttonAt(onJump()), back_);
}

TEST_F(ButtonTest, LabelOnAButtonDoesNotStealThePress) {
  // Stretched over the whole button, so the label is the uppermost element at the probed point,
  // yet the lookup passes it by.
  auto& label = rect("Label", jump_->object(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}).addComponent<Text>();
  label.text = "Jump";
  EXPECT_EQ(ui_->buttonAt(onJump()), jump_);
  // A picture on the button that catches presses passes them up to the button.
  image("Icon", jump_->object(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40}, {0, 0}});
  // The icon is 140 - 40 = 100 units square and centred, so the probed point lies on it. The
  // lookup goes from the picture that was hit to the button on its parent.
  EXPECT_EQ(ui_->buttonAt(onJump()), jump_);
}

TEST_F(ButtonTest, ImageAboveAButtonBlocksIt) {
  // Covers the 300x300 bottom right corner, and the jump button with it. It is a sibling, not a
  // child, so it has no button to pass the press to, and the lookup gives null instead of going on
  // to what lies beneath. Being half transparent makes no difference.
  image("Cover", *cv_, {{1, 0}, {1, 0}, {1, 0}, {300, 300}, {0, 0}}, Color{0, 0, 0, 0.5f});
  EXPECT_EQ(ui_->buttonAt(onJump()), nullptr);
  ui_->pointerDown(-1, onJump());
  // The press counts as taken although no button received it.
  EXPECT_TRUE(ui_->pressTaken());
  EXPECT_EQ(probe_->total, 0);
}

TEST_F(ButtonTest, HigherSortingOrderCanvasIsOnTop) {
  auto& overlay = canvas(0);
  overlay.getComponent<Canvas>()->sortingOrder = 5;
  // At 2000x2000 around the centre it covers the whole screen, so only the sorting order decides
  // which button is found.
  auto& cover = button("Popup", overlay, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {2000, 2000}, {0, 0}});
  EXPECT_EQ(ui_->buttonAt(onJump()), &cover);
  // The overlay canvas was created later, but a lower order still puts it underneath, and the next
  // lookup sees this without a frame in between.
  overlay.getComponent<Canvas>()->sortingOrder = -5;
  EXPECT_EQ(ui_->buttonAt(onJump()), jump_);
}

TEST_F(ButtonTest, ColoursFollowTheState) {
  // The drawn colour is the image's own colour times the state's colour, channel by channel: green
  // (0, 1, 0, 1) times the pressed grey gives (0, 0.5, 0, 1). Halves and quarters are exact in
  // floating point, so the colours can be compared with EXPECT_EQ.
  jump_->normalColor = Color{1, 1, 1, 1};
  jump_->pressedColor = Color{0.5f, 0.5f, 0.5f, 1};
  jump_->disabledColor = Color{1, 1, 1, 0.25f};
  Graphic* img = jump_->target();
  img->color = Color{0, 1, 0, 1};
  engine_->runFrames(1);
  EXPECT_EQ(img->drawColor(), (Color{0, 1, 0, 1}));
  ui_->pointerDown(-1, onJump());
  EXPECT_EQ(img->drawColor(), (Color{0, 0.5f, 0, 1}));
  ui_->pointerUp(-1, onJump());
  EXPECT_EQ(img->drawColor(), (Color{0, 1, 0, 1}));
  jump_->setInteractable(false);
  // The disabled tint is read after a frame, while the pressed and normal tints above are read
  // straight after the pointer call.
  engine_->runFrames(1);
  EXPECT_EQ(img->drawColor(), (Color{0, 1, 0, 0.25f}));
}

TEST_F(ButtonTest, ButtonHiddenWhileHeldGivesNoClick) {
  ui_->pointerDown(-1, onJump());
  // Hiding drops the press at once, and showing the button again does not bring it back. The later
  // pointerUp therefore adds no release either, and the total stays 1 instead of 11.
  jump_->object().setActive(false);
  EXPECT_FALSE(jump_->isPressed());
  jump_->object().setActive(true);
  ui_->pointerUp(-1, onJump());
  EXPECT_EQ(probe_->hits, 0);
  EXPECT_EQ(probe_->total, 1);
}

TEST_F(ButtonTest, CodeListenersRunAfterBoundEvents) {
  std::vector<std::string> order;
  // Press and release both leave "add" in last, and only the bound click call writes "hit". A
  // listener run before that call would record "listener after add".
  jump_->addClickListener([&] { order.push_back("listener after " + probe_->last); });
  ui_->pointerDown(-1, onJump());
  ui_->pointerUp(-1, onJump());
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0], "listener after hit");
}

TEST_F(ButtonTest, MousePressesThroughInputAreClaimed) {
  auto* in = engine_->subsystem<Input>();
  ASSERT_NE(in, nullptr);
  // Matches the UI's screen size, so a point taken from the layout means the same place to the
  // input subsystem.
  in->setWindowSize(1280, 720);
  in->pressPointer(onJump());
  // The pointer change reaches the buttons during the frame, so each press or release here needs a
  // frame before its effects are checked.
  engine_->runFrames(1);
  EXPECT_EQ(probe_->total, 1);
  EXPECT_TRUE(ui_->pressTaken());
  EXPECT_TRUE(ui_->pointerOverUi());
  EXPECT_TRUE(in->pointerClaimed(0));
  in->releasePointer();
  engine_->runFrames(1);
  EXPECT_EQ(probe_->hits, 1);
  EXPECT_FALSE(ui_->pressTaken());
}

TEST_F(ButtonTest, PointerOffTheUiIsNotClaimed) {
  // The backdrop fills the screen and would take this press, so it has to go first.
  back_->object().setActive(false);
  auto* in = engine_->subsystem<Input>();
  in->setWindowSize(1280, 720);
  in->pressPointer({100, 100});
  engine_->runFrames(1);
  EXPECT_FALSE(ui_->pressTaken());
  EXPECT_FALSE(ui_->pointerOverUi());
  EXPECT_FALSE(in->pointerClaimed(0));
  // An unclaimed press is still reported by the input subsystem, for use outside the UI.
  EXPECT_TRUE(in->pointerPressed(0));
}

TEST_F(ButtonTest, TwoTouchesHoldTwoButtons) {
  // Spans x 960 to 1100, leaving 20 units before the jump button at 1120, so each touch lands on
  // one button only.
  auto& attack = button("Attack", *cv_, {{1, 0}, {1, 0}, {1, 0}, {140, 140}, {-180, 20}});
  attack.onPress.calls.push_back(callOn(*probeObj_, "Add", 1000));
  auto* in = engine_->subsystem<Input>();
  in->setWindowSize(1280, 720);
  in->touchDown(1, onJump());
  in->touchDown(2, centreOf(attack.object()));
  engine_->runFrames(1);
  EXPECT_TRUE(jump_->isPressed());
  EXPECT_TRUE(attack.isPressed());
  EXPECT_EQ(probe_->total, 1001);
  // Lifting one finger must end only the press that the same touch id began.
  in->touchUp(2);
  engine_->runFrames(1);
  EXPECT_TRUE(jump_->isPressed());
  EXPECT_FALSE(attack.isPressed());
  in->touchUp(1);
  engine_->runFrames(1);
  EXPECT_FALSE(jump_->isPressed());
  EXPECT_EQ(probe_->hits, 1);
  EXPECT_EQ(probe_->total, 1011);  // one release of the jump button, not two
}

TEST_F(ButtonTest, EventsBoundInContentCallOperations) {
  // The process id keeps test processes running at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("ui_events_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
  // before the scene is loaded.
  std::ofstream(dir / "Buttons.json") << R"({"name": "Buttons", "objects": [
    {"name": "Relay", "components": [{"type": "UiProbe"}]},
    {"name": "Help", "active": true},
    {"name": "Canvas", "components": [{"type": "Canvas"},
        {"type": "CanvasScaler", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0}],
     "children": [
      {"name": "Play", "components": [
        {"type": "UiRect", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [200, 80]},
        {"type": "Image", "color": "#3366cc"},
        {"type": "Button", "pressedColor": [0.5, 0.5, 0.5, 1],
         "onPress": [{"target": "Relay", "component": "UiProbe", "call": "Add", "arg": 7}],
         "onClick": [{"target": "Relay", "component": "UiProbe", "call": "Hit"},
                     {"target": "Help", "call": "SetActive", "arg": false}]}]}]}]})";
  ASSERT_TRUE(engine_->loadSceneFile(dir / "Buttons.json"));
  engine_->runFrames(1);
  // Counts are read from the Relay found after loading, not through probe_, which points at the
  // object SetUp made.
  auto* relay = engine_->find("Relay")->getComponent<UiProbe>();
  Object* play = engine_->find("Canvas/Play");
  ASSERT_NE(play, nullptr);
  ui_->pointerDown(3, centreOf(*play));
  EXPECT_EQ(relay->total, 7);
  ui_->pointerUp(3, centreOf(*play));
  EXPECT_EQ(relay->hits, 1);
  // Lookup by name gives null for an inactive object, and this is the second call in the onClick
  // list, so the list runs past its first entry.
  EXPECT_EQ(engine_->find("Help"), nullptr);  // switched off by the click
  std::filesystem::remove_all(dir);
}

// Ghost has a rectangle and a label but no image. A text catches no presses, so nothing could ever
// hit the button, and loading refuses the scene.
TEST_F(ButtonTest, ButtonThatCannotBePressedIsAContentError) {
  auto dir = std::filesystem::temp_directory_path() / ("ui_unpressable_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "Bad.json") << R"({"name": "Bad", "objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Ghost", "components": [{"type": "UiRect"}, {"type": "Button"},
                                       {"type": "Text", "text": "label only"}]}]}]})";
  // Emptied first, so that the message found below can only come from this load.
  Log::clear();
  EXPECT_FALSE(engine_->loadSceneFile(dir / "Bad.json"));
  EXPECT_TRUE(Log::contains("can never be pressed"));
  std::filesystem::remove_all(dir);
}

TEST_F(ButtonTest, ReleaseThatHidesTheButtonGivesNoClick) {
  // Appended behind the call that adds 10, so the total still reaches 11 before the button
  // disappears. The click comes after the release calls, finds the button hidden and is dropped.
  jump_->onRelease.calls.push_back(EventCall::setActive(jump_->object(), false));
  ui_->pointerDown(-1, onJump());
  ui_->pointerUp(-1, onJump());
  EXPECT_FALSE(jump_->object().activeSelf());
  EXPECT_EQ(probe_->total, 11);
  EXPECT_EQ(probe_->hits, 0);
}
