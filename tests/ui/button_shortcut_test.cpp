// Button shortcuts: a named input of the input map (keys, controller buttons)
// works an on-screen button exactly as the pointer does, through the input
// subsystem's scripted input; the back key; one click when the pointer and a
// key press the same button; the content checks; and the game's own map.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/content/scene_builder.h"
#include "engine/input/input.h"
#include "engine/ui/button_shortcut.h"
#include "ui_fixture.h"

using namespace engine;
using ui_test::centreOf;

namespace {

// Counts what a relay behind the button would be asked to do.
struct ShortcutProbe : Component {
  int presses = 0, releases = 0, clicks = 0;
  void press() { ++presses; }
  void release() { ++releases; }
  void click() { ++clicks; }
  void reset() { presses = releases = clicks = 0; }
};
const Registration<ShortcutProbe> kProbe("ShortcutProbe", [](auto& t) {
  t.op("Press", &ShortcutProbe::press).op("Release", &ShortcutProbe::release).op("Click", &ShortcutProbe::click);
});

EventCall callOn(Object& o, const std::string& op) { return EventCall::to(*o.getComponent<ShortcutProbe>(), op); }

InputMap testMap() {
  std::vector<std::string> problems;
  auto m = parseInputMap(Json::parse(R"({"buttons": {
      "Jump": {"keys": ["Space", "W"], "pad": ["A"]},
      "Shoot": {"keys": ["K"]}}})"),
                         "test", problems);
  EXPECT_TRUE(problems.empty());
  return m;
}

}  // namespace

class ButtonShortcutTest : public ui_test::UiFixture {
protected:
  void SetUp() override {
    UiFixture::SetUp();
    in_ = engine_->subsystem<Input>();
    ASSERT_NE(in_, nullptr);
    in_->setInputMap(testMap());
    cv_ = &canvas(0);
    panel_ = &rect("Panel", *cv_, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    auto& relay = engine_->createObject("Relay");
    probe_ = &relay.addComponent<ShortcutProbe>();
    button_ = &button("Jump", *panel_, {{1, 0}, {1, 0}, {1, 0}, {140, 140}, {-20, 20}});
    button_->normalColor = Color::white();
    button_->pressedColor = {0.5f, 0.5f, 0.5f, 1};
    button_->onPress.calls.push_back(callOn(relay, "Press"));
    button_->onRelease.calls.push_back(callOn(relay, "Release"));
    button_->onClick.calls.push_back(callOn(relay, "Click"));
    shortcut_ = &button_->object().addComponent<ButtonShortcut>();
    shortcut_->input = "Jump";
    engine_->runFrames(1);
  }

  // Presses or lets go of a key and runs the frame that sees it.
  void press(Key k) { in_->pressKey(k), engine_->runFrames(1); }
  void release(Key k) { in_->releaseKey(k), engine_->runFrames(1); }
  Color tint() const { return button_->target()->tint(); }
  void expectCounts(int presses, int releases, int clicks) {
    EXPECT_EQ(probe_->presses, presses);
    EXPECT_EQ(probe_->releases, releases);
    EXPECT_EQ(probe_->clicks, clicks);
  }

  Input* in_ = nullptr;
  Object* cv_ = nullptr;
  Object* panel_ = nullptr;
  ShortcutProbe* probe_ = nullptr;
  Button* button_ = nullptr;
  ButtonShortcut* shortcut_ = nullptr;
};

TEST_F(ButtonShortcutTest, EveryControlOfTheInputPressesWhileHeldAndClicksOnceOnRelease) {
  struct Case {
    const char* what;
    std::function<void(Input&)> down, up;
  };
  const Case cases[] = {
      {"key Space", [](Input& i) { i.pressKey(Key::Space); }, [](Input& i) { i.releaseKey(Key::Space); }},
      {"key W", [](Input& i) { i.pressKey(Key::W); }, [](Input& i) { i.releaseKey(Key::W); }},
      {"pad A", [](Input& i) { i.pressPad(PadButton::A); }, [](Input& i) { i.releasePad(PadButton::A); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    probe_->reset();
    c.down(*in_);
    engine_->runFrames(1);
    expectCounts(1, 0, 0);
    EXPECT_TRUE(button_->isPressed());
    engine_->runFrames(10);  // held: the pressed colour stays, nothing more fires
    EXPECT_TRUE(button_->isPressed());
    EXPECT_EQ(tint(), button_->pressedColor);
    expectCounts(1, 0, 0);
    c.up(*in_);
    engine_->runFrames(1);
    expectCounts(1, 1, 1);
    EXPECT_FALSE(button_->isPressed());
    EXPECT_EQ(tint(), button_->normalColor);
    engine_->runFrames(5);
    expectCounts(1, 1, 1);
  }
}

TEST_F(ButtonShortcutTest, AQuickTapWithinOneFrameStillClicks) {
  in_->pressKey(Key::Space);
  in_->releaseKey(Key::Space);
  engine_->runFrames(3);
  expectCounts(1, 1, 1);
}

TEST_F(ButtonShortcutTest, TwoKeysOfOneInputHoldItUntilTheLastGoesUp) {
  press(Key::Space);
  press(Key::W);
  release(Key::Space);
  EXPECT_TRUE(button_->isPressed());
  expectCounts(1, 0, 0);
  release(Key::W);
  expectCounts(1, 1, 1);
}

TEST_F(ButtonShortcutTest, KeysOfOtherInputsDoNothing) {
  press(Key::K);
  release(Key::K);
  press(Key::Return);
  release(Key::Return);
  expectCounts(0, 0, 0);
}

TEST_F(ButtonShortcutTest, ButtonThatIsNotInteractableIgnoresTheKey) {
  button_->setInteractable(false);
  press(Key::Space);
  EXPECT_FALSE(button_->isPressed());
  EXPECT_EQ(tint(), button_->disabledColor);
  release(Key::Space);
  expectCounts(0, 0, 0);
}

TEST_F(ButtonShortcutTest, ButtonSwitchedOffWhileHeldReleasesWithoutAClick) {
  press(Key::Space);
  button_->setInteractable(false);
  release(Key::Space);
  expectCounts(1, 1, 0);  // as the pointer: the release fires, the click does not
}

TEST_F(ButtonShortcutTest, HiddenButtonIgnoresTheKeyAndOneHiddenWhileHeldGivesNoClick) {
  const std::pair<const char*, Object*> cases[] = {{"the button's object", &button_->object()}, {"its parent", panel_}};
  for (auto& [what, o] : cases) {
    SCOPED_TRACE(what);
    probe_->reset();
    // Hidden before the key goes down: nothing at all, also not once shown again.
    o->setActive(false);
    press(Key::Space);
    o->setActive(true);
    engine_->runFrames(1);
    release(Key::Space);
    expectCounts(0, 0, 0);
    EXPECT_FALSE(button_->isPressed());
    // Hidden while held: the press ends there, the release later clicks nothing.
    press(Key::Space);
    o->setActive(false);
    engine_->runFrames(1);
    o->setActive(true);
    engine_->runFrames(1);
    EXPECT_FALSE(button_->isPressed());
    release(Key::Space);
    expectCounts(1, 0, 0);
    EXPECT_EQ(tint(), button_->normalColor);
  }
}

// Keys reach a button only where the pointer could: a page over it (a
// full-screen panel catching presses) or its canvas switched off keeps them
// away; a label on the button itself does not.
TEST_F(ButtonShortcutTest, KeysReachTheButtonOnlyWhereThePointerCould) {
  Object& page = image("Page", *cv_, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}).object();
  page.setActive(false);
  auto& label = engine_->createObject("Label", &button_->object());
  label.addComponent<UiRect>().stretch();
  label.addComponent<Text>().text = "A";
  struct Case {
    const char* what;
    std::function<void(bool)> cover;
    int clicks;
  };
  auto* canvasComp = cv_->getComponent<Canvas>();
  const Case cases[] = {
      {"nothing over it but its label", [](bool) {}, 1},
      {"a page shown over it", [&](bool on) { page.setActive(on); }, 0},
      {"its canvas off", [&](bool on) { canvasComp->setEnabled(!on); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    probe_->reset();
    c.cover(true);
    press(Key::Space);
    release(Key::Space);
    c.cover(false);
    expectCounts(c.clicks, c.clicks, c.clicks);
    // Covered while held: let go without a click, as the pointer's release off it.
    probe_->reset();
    press(Key::Space);
    c.cover(true);
    release(Key::Space);
    c.cover(false);
    expectCounts(1, 1, c.clicks);
  }
}

TEST_F(ButtonShortcutTest, BackKeyOnlyTapsTheTopmostOfTwoBackButtons) {
  shortcut_->back = true;
  // A popup over the page whose own close button also answers the back key.
  image("Popup", *cv_, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  auto& popupClose = button("PopupClose", *cv_, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {10, 10}});
  popupClose.object().addComponent<ButtonShortcut>().back = true;
  int closed = 0;
  popupClose.addClickListener([&] { ++closed; });
  press(Key::Escape);
  EXPECT_EQ(closed, 1);
  expectCounts(0, 0, 0);
}

TEST_F(ButtonShortcutTest, ShortcutSwitchedOffWhileHeldLetsGoOfTheButton) {
  press(Key::Space);
  shortcut_->setEnabled(false);
  engine_->runFrames(1);
  EXPECT_FALSE(button_->isPressed());
  release(Key::Space);
  expectCounts(1, 0, 0);
}

TEST_F(ButtonShortcutTest, BackFlagTapsTheButtonOnTheDevicesBackKey) {
  struct Case {
    const char* what;
    bool back;
    std::function<void(Input&)> down;
    int clicks;
  };
  const Case cases[] = {
      {"Escape, flag on", true, [](Input& i) { i.pressKey(Key::Escape); }, 1},
      {"phone back key, flag on", true, [](Input& i) { i.pressKey(Key::Back); }, 1},
      {"pad Back, flag on", true, [](Input& i) { i.pressPad(PadButton::Back); }, 1},
      {"Escape, flag off", false, [](Input& i) { i.pressKey(Key::Escape); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    in_->reset();
    probe_->reset();
    shortcut_->back = c.back;
    c.down(*in_);
    engine_->runFrames(1);
    // The back key is only seen going down, so it is a whole click in that frame.
    expectCounts(c.clicks, c.clicks, c.clicks);
    EXPECT_FALSE(button_->isPressed());
    engine_->runFrames(5);  // held on: no more clicks
    expectCounts(c.clicks, c.clicks, c.clicks);
  }
}

TEST_F(ButtonShortcutTest, BackKeyAloneNeedsNoInputName) {
  shortcut_->input.clear();
  shortcut_->back = true;
  press(Key::Escape);
  press(Key::Space);
  release(Key::Space);
  expectCounts(1, 1, 1);  // Space is no longer the button's key
}

TEST_F(ButtonShortcutTest, BackKeyWhileTheKeyHoldsTheButtonAddsNoClick) {
  shortcut_->back = true;
  press(Key::Space);
  press(Key::Escape);
  expectCounts(1, 0, 0);
  release(Key::Space);
  expectCounts(1, 1, 1);
}

// Whichever presses first owns the press; the other's press and release are
// ignored, so the button clicks once, on the owner's release.
TEST_F(ButtonShortcutTest, PointerAndKeyOnTheSameButtonClickOnce) {
  enum Step { PointerDown, PointerUp, KeyDown, KeyUp };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int clickAfterStep;  // index of the step after which the one click has come
  };
  const Case cases[] = {
      {"pointer first, pointer lets go first", {PointerDown, KeyDown, PointerUp, KeyUp}, 2},
      {"pointer first, key lets go first", {PointerDown, KeyDown, KeyUp, PointerUp}, 3},
      {"key first, key lets go first", {KeyDown, PointerDown, KeyUp, PointerUp}, 2},
      {"key first, pointer lets go first", {KeyDown, PointerDown, PointerUp, KeyUp}, 3},
  };
  Vec2 at = centreOf(button_->object());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    in_->reset();
    engine_->runFrames(1);
    probe_->reset();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      switch (c.steps[i]) {
        case PointerDown: in_->pressPointer(at); break;
        case PointerUp: in_->releasePointer(); break;
        case KeyDown: in_->pressKey(Key::Space); break;
        case KeyUp: in_->releaseKey(Key::Space); break;
      }
      engine_->runFrames(1);
      EXPECT_EQ(probe_->presses, 1) << "after step " << i;
      EXPECT_EQ(probe_->clicks, static_cast<int>(i) >= c.clickAfterStep ? 1 : 0) << "after step " << i;
      EXPECT_EQ(button_->isPressed(), static_cast<int>(i) < c.clickAfterStep) << "after step " << i;
    }
    expectCounts(1, 1, 1);
  }
}

TEST_F(ButtonShortcutTest, PointerAndKeyDownInTheSameFrameClickOnce) {
  in_->pressPointer(centreOf(button_->object()));
  in_->pressKey(Key::Space);
  engine_->runFrames(1);
  expectCounts(1, 0, 0);
  in_->releasePointer();
  in_->releaseKey(Key::Space);
  engine_->runFrames(1);
  expectCounts(1, 1, 1);
}

// ---- content

class ButtonShortcutContentTest : public ui_test::UiFixture {
protected:
  std::vector<std::string> build(const Json& shortcut, bool withButton = true) {
    Json comps = Json::array({{{"type", "UiRect"}}, {{"type", "Image"}}});
    if (withButton) comps.push_back({{"type", "Button"}});
    comps.push_back(shortcut);
    Json doc = {{"name", "Test"},
                {"objects", Json::array({{{"name", "Canvas"},
                                          {"components", Json::array({{{"type", "Canvas"}}})},
                                          {"children", Json::array({{{"name", "Jump"}, {"components", comps}}})}}})}};
    SceneBuilder b(*engine_, "shortcut_test.json");
    EXPECT_TRUE(b.parseJson(doc));
    b.buildAll();
    b.finish();
    if (b.errors().empty()) {
      auto roots = b.takeRoots();
      built_ = roots.empty() ? nullptr : roots.front()->children().front().get();
      for (auto& r : roots) kept_.push_back(std::move(r));
    }
    return b.errors();
  }
  static bool mentions(const std::vector<std::string>& errors, const std::string& what) {
    for (auto& e : errors)
      if (e.find(what) != std::string::npos) return true;
    return false;
  }
  Object* built_ = nullptr;
  std::vector<std::unique_ptr<Object>> kept_;
};

TEST_F(ButtonShortcutContentTest, FieldsAreReadFromContent) {
  engine_->subsystem<Input>()->setInputMap(testMap());
  ASSERT_TRUE(build({{"type", "ButtonShortcut"}, {"input", "Shoot"}, {"back", true}}).empty());
  ASSERT_NE(built_, nullptr);
  auto* s = built_->getComponent<ButtonShortcut>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->input, "Shoot");
  EXPECT_TRUE(s->back);
}

TEST_F(ButtonShortcutContentTest, ProblemsAreReported) {
  engine_->subsystem<Input>()->setInputMap(testMap());
  struct Case {
    const char* what;
    Json shortcut;
    bool withButton;
    const char* error;
  };
  const Case cases[] = {
      {"unknown input", {{"type", "ButtonShortcut"}, {"input", "Fly"}}, true, "no button named 'Fly'"},
      {"no button", {{"type", "ButtonShortcut"}, {"input", "Jump"}}, false, "needs a Button"},
      {"nothing works it", {{"type", "ButtonShortcut"}}, true, "nothing works it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto errors = build(c.shortcut, c.withButton);
    EXPECT_TRUE(mentions(errors, c.error)) << (errors.empty() ? "no errors" : errors.front());
  }
}

// The level HUD's actions in the game's own input map: each exists, none
// shares a key or controller button with another, and none takes a control
// the back key already answers to (that one closes pages).
TEST(GameInputMap, HudActionsHaveTheirOwnControls) {
  std::ifstream f(std::string(GAME_SOURCE_DIR) + "/content/input.json");
  ASSERT_TRUE(f);
  std::vector<std::string> problems;
  InputMap m = parseInputMap(Json::parse(f), "input.json", problems);
  EXPECT_TRUE(problems.empty());
  std::set<Key> keys{Key::Escape, Key::Back};
  std::set<PadButton> pads{PadButton::Back, PadButton::B};
  for (const char* name : {"Jump", "Attack", "Shoot", "Block", "Duck", "Pause"}) {
    SCOPED_TRACE(name);
    auto it = m.buttons.find(name);
    ASSERT_NE(it, m.buttons.end());
    EXPECT_FALSE(it->second.keys.empty());
    EXPECT_FALSE(it->second.pad.empty());
    EXPECT_TRUE(it->second.pointer.empty()) << "a mouse click anywhere would work the button";
    for (Key k : it->second.keys) EXPECT_TRUE(keys.insert(k).second) << keyName(k);
    for (PadButton p : it->second.pad) EXPECT_TRUE(pads.insert(p).second) << padButtonName(p);
  }
}
