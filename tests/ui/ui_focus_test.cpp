// The menus' keyboard and controller focus: which buttons it walks (only those
// a press could reach), where each arrow, Tab, the d-pad and the stick take
// it, wrapping at the edges; Enter pressing the focused button and not the
// page's default through its shortcut; the mouse hiding it; listening for
// the next key; and the on-screen controls of play, which it leaves alone.
#include <gtest/gtest.h>

#include "engine/core/prefs.h"
#include "engine/input/input.h"
#include "engine/ui/button_shortcut.h"
#include "engine/ui/on_screen_controls.h"
#include "engine/ui/ui_focus.h"
#include "ui_fixture.h"

using namespace engine;

namespace {

struct Clicks : Component {
  std::vector<std::string> got;
};

InputMap menuMap() {
  std::vector<std::string> problems;
  auto m = parseInputMap(Json::parse(R"({"buttons": {
      "Submit": {"keys": ["Return", "Space"], "pad": ["A", "Start"]},
      "Jump": {"keys": ["Space", "Up"], "pad": ["A"]}}})"),
                         "test", problems);
  EXPECT_TRUE(problems.empty());
  return m;
}

}  // namespace

// A page of six buttons in two rows of three (A B C over D E F), with B not
// interactable and F switched off, and a dialog (Ok, Cancel) that covers it.
class UiFocusTest : public ui_test::UiFixture {
protected:
  void SetUp() override {
    UiFixture::SetUp();
    in_ = engine_->subsystem<Input>();
    in_->setInputMap(menuMap());
    clicks_ = &engine_->createObject("Clicks").addComponent<Clicks>();
    auto& cv = canvas(0);
    page_ = &rect("Page", cv, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    const char* names = "ABCDEF";
    for (int i = 0; i < 6; ++i) {
      std::string n(1, names[i]);
      float x = static_cast<float>((i % 3 - 1) * 300), y = i < 3 ? 150.0f : -150.0f;
      add(n, *page_, {x, y});
    }
    find("B").setInteractable(false);
    find("F").object().setActive(false);
    // C is the page's default: Enter works it by its shortcut.
    find("C").object().addComponent<ButtonShortcut>().input = "Submit";
    auto& dim = image("Dialog", cv, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {0, 0, 0, 0.5f});
    dialog_ = &dim.object();
    add("Ok", *dialog_, {-120, 0});
    add("Cancel", *dialog_, {120, 0});
    dialog_->setActive(false);
    engine_->runFrames(1);
  }

  Button& add(const std::string& name, Object& parent, Vec2 at) {
    Button& b = button(name, parent, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, at});
    Clicks* c = clicks_;
    b.addClickListener([c, name] { c->got.push_back(name); });
    buttons_[name] = &b;
    return b;
  }
  Button& find(const std::string& n) { return *buttons_.at(n); }
  std::string focused() {
    Button* b = ui_->focus().focused();
    return b ? b->object().name() : "";
  }
  void tap(Key k) {
    in_->pressKey(k);
    engine_->runFrames(1);
    in_->releaseKey(k);
    engine_->runFrames(1);
  }
  void tapPad(PadButton b) {
    in_->pressPad(b);
    engine_->runFrames(1);
    in_->releasePad(b);
    engine_->runFrames(1);
  }

  Input* in_ = nullptr;
  Clicks* clicks_ = nullptr;
  Object* page_ = nullptr;
  Object* dialog_ = nullptr;
  std::map<std::string, Button*> buttons_;
};

TEST_F(UiFocusTest, WalksOnlyWhatAPressCouldReachInReadingOrder) {
  auto names = [&] {
    std::vector<std::string> out;
    for (Button* b : ui_->focus().candidates()) out.push_back(b->object().name());
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "C", "D", "E"})) << "B is not interactable, F is off";
  dialog_->setActive(true);
  EXPECT_EQ(names(), (std::vector<std::string>{"Ok", "Cancel"})) << "the dialog covers the page";
}

// A grid (its columns' rows level with each other) reads row by row, as
// above; side bars whose rows are not level with the middle's read column by
// column, so Tab does not zigzag between them; columns closer than the gap,
// or a button straddling two, are one.
TEST_F(UiFocusTest, SideColumnsBesideAMiddleReadColumnByColumn) {
  struct Place {
    const char* name;
    Vec2 at;
  };
  struct Case {
    const char* what;
    std::vector<Place> buttons;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"side bars beside a middle",
       {{"R1", {500, 200}},
        {"M2", {0, -60}},
        {"L1", {-500, 200}},
        {"L2", {-500, 0}},
        {"M1", {0, 100}},
        {"L3", {-500, -200}},
        {"R2", {500, 0}},
        {"R3", {500, -200}},
        {"M3", {0, -260}}},
       {"L1", "L2", "L3", "M1", "M2", "M3", "R1", "R2", "R3"}},
      {"two columns with level rows",
       {{"B1", {250, 150}}, {"A2", {-250, 0}}, {"A1", {-250, 150}}, {"B2", {250, 0}}},
       {"A1", "B1", "A2", "B2"}},
      {"columns closer than the gap",
       {{"L1", {-115, 200}}, {"R1", {115, 120}}, {"L2", {-115, 0}}, {"R2", {115, -80}}},
       {"L1", "R1", "L2", "R2"}},
      {"a wide button across both columns",
       {{"L1", {-150, 200}}, {"R1", {150, 120}}, {"L2", {-150, 0}}, {"R2", {150, -80}}, {"Wide", {0, -250}}},
       {"L1", "R1", "L2", "R2", "Wide"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& page = rect(std::string("Side") + c.what, *page_->parent(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    std::vector<Button*> buttons;
    for (const Place& p : c.buttons) {
      Vec2 size = std::string(p.name) == "Wide" ? Vec2{600, 60} : Vec2{200, 60};
      buttons.push_back(&button(p.name, page, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, p.at}));
    }
    UiFocus::readingOrder(buttons, 40);
    std::vector<std::string> names;
    for (Button* b : buttons) names.push_back(b->object().name());
    EXPECT_EQ(names, c.order);
    page.setActive(false);
  }
}

// A page may name the button its focus starts on: it goes before the first
// in reading order and before the one Enter works, every time it opens.
TEST_F(UiFocusTest, APageStartsOnTheButtonItMarksFirst) {
  tap(Key::Down);
  ASSERT_EQ(focused(), "C") << "unmarked, the page starts on Enter's button";
  find("Ok").object().addComponent<ButtonShortcut>().input = "Submit";
  find("Cancel").object().addComponent<FocusStart>();
  for (int time = 1; time <= 2; ++time) {
    SCOPED_TRACE("opened " + std::to_string(time) + " times");
    dialog_->setActive(true);
    engine_->runFrames(1);
    EXPECT_EQ(focused(), "Cancel");
    tap(Key::Tab);
    EXPECT_EQ(focused(), "Ok");
    dialog_->setActive(false);
    engine_->runFrames(1);
    EXPECT_EQ(focused(), "C");
  }
}

TEST_F(UiFocusTest, EachMoveGoesWhereTheTableSaysAndWrapsAtTheEdges) {
  struct Case {
    const char* from;
    Key key;
    const char* to;
  };
  const Case cases[] = {
      {"A", Key::Right, "C"},                                                 // over B, which cannot be pressed
      {"C", Key::Right, "A"},                                                 // round to the row's far end
      {"A", Key::Left, "C"},  {"A", Key::Down, "D"},  {"D", Key::Down, "A"},  // round to the top of the same column
      {"E", Key::Up, "A"},                                                    // nothing straight above: the nearest up
      {"C", Key::Down, "E"},                                                  // F is off
      {"D", Key::Right, "E"}, {"E", Key::Right, "C"},  // F is off: up to the right rather than round
      {"D", Key::Left, "E"},                           // nothing on the left at all: round the row
      {"A", Key::Tab, "C"},   {"E", Key::Tab, "A"},    // reading order wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    ui_->focus().focus(&find(c.from));
    tap(c.key);
    EXPECT_EQ(focused(), c.to);
  }
  ui_->focus().focus(&find("A"));
  in_->pressKey(Key::LeftShift);
  tap(Key::Tab);
  EXPECT_EQ(focused(), "E") << "Shift+Tab goes back";
}

TEST_F(UiFocusTest, TheFirstKeyShowsTheFocusOnTheDefaultButtonAndEnterPressesIt) {
  EXPECT_FALSE(ui_->focus().visible());
  tap(Key::Down);
  EXPECT_TRUE(ui_->focus().visible());
  EXPECT_EQ(focused(), "C") << "the button Enter works is where the focus starts";
  tap(Key::Left);
  EXPECT_EQ(focused(), "A");
  tap(Key::Return);
  EXPECT_EQ(clicks_->got, std::vector<std::string>{"A"}) << "the focused button, not the default, and once";
}

TEST_F(UiFocusTest, BeforeTheFocusShowsEnterWorksTheDefaultButtonsShortcut) {
  tap(Key::Return);
  EXPECT_EQ(clicks_->got, std::vector<std::string>{"C"});
  EXPECT_FALSE(ui_->focus().visible());
}

TEST_F(UiFocusTest, TheControllerMovesByDpadAndStickAndPressesWithA) {
  tapPad(PadButton::DpadDown);  // shows it on C
  tapPad(PadButton::DpadDown);
  EXPECT_EQ(focused(), "E");
  // The stick moves once per push past half way, however long it is held there.
  in_->movePadAxis(PadAxis::LeftX, -0.9f);
  engine_->runFrames(1);
  EXPECT_EQ(focused(), "D");
  in_->movePadAxis(PadAxis::LeftX, -0.95f);
  engine_->runFrames(5);
  EXPECT_EQ(focused(), "D");
  in_->movePadAxis(PadAxis::LeftX, 0);
  engine_->runFrames(1);
  in_->movePadAxis(PadAxis::LeftY, -0.8f);
  engine_->runFrames(1);
  EXPECT_EQ(focused(), "A");
  in_->movePadAxis(PadAxis::LeftY, 0);
  tapPad(PadButton::A);
  EXPECT_EQ(clicks_->got, std::vector<std::string>{"A"});
}

TEST_F(UiFocusTest, AHeldArrowRepeatsAfterAPause) {
  ui_->focus().focus(&find("A"));
  in_->pressKey(Key::Right);
  engine_->runFrames(1);
  EXPECT_EQ(focused(), "C");
  engine_->runFrames(20);  // a third of a second: still waiting
  EXPECT_EQ(focused(), "C");
  engine_->runFrames(10);
  EXPECT_EQ(focused(), "A");
}

TEST_F(UiFocusTest, AnArrowHeldInPlayDoesNotRunOnIntoAPageThatOpens) {
  for (bool shownBefore : {false, true}) {
    SCOPED_TRACE(shownBefore ? "focus shown before" : "focus never shown");
    page_->setActive(true);
    dialog_->setActive(false);
    if (shownBefore) tap(Key::Down);
    page_->setActive(false);  // play: nothing the focus could go to
    in_->pressKey(Key::Right);
    engine_->runFrames(5);
    dialog_->setActive(true);
    engine_->runFrames(60);  // long past the repeat delay
    EXPECT_EQ(focused(), "");
    in_->releaseKey(Key::Right);
    engine_->runFrames(1);
    tap(Key::Down);
    EXPECT_EQ(focused(), "Ok") << "a fresh press starts on the page's first button";
    ui_->focus().focus(nullptr);
    dialog_->setActive(false);
    engine_->runFrames(1);
  }
}

TEST_F(UiFocusTest, APageOpeningTakesTheFocusAndClosingGivesItBack) {
  tap(Key::Down);
  tap(Key::Left);
  ASSERT_EQ(focused(), "A");
  dialog_->setActive(true);
  tap(Key::Right);  // only shows it inside the dialog
  EXPECT_EQ(focused(), "Ok");
  tap(Key::Right);
  EXPECT_EQ(focused(), "Cancel");
  dialog_->setActive(false);
  engine_->runFrames(1);
  EXPECT_EQ(focused(), "A") << "back where it was before the dialog";
}

TEST_F(UiFocusTest, TheMouseHidesTheFocusAndAKeyBringsItBackWhereItWas) {
  tap(Key::Down);
  tap(Key::Down);
  ASSERT_EQ(focused(), "E");
  in_->movePointer({10, 10});
  engine_->runFrames(1);
  EXPECT_FALSE(ui_->focus().visible());
  tap(Key::Return);
  EXPECT_EQ(clicks_->got, std::vector<std::string>{"C"}) << "hidden, Enter works the default again";
  tap(Key::Up);
  EXPECT_TRUE(ui_->focus().visible());
  EXPECT_EQ(focused(), "E");
}

TEST_F(UiFocusTest, ListeningTakesTheNextKeyFromEverythingElse) {
  std::vector<CapturedInput> got;
  auto listen = [&] { ui_->focus().listen([&](const CapturedInput& c) { got.push_back(c); }); };
  listen();
  tap(Key::Return);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].isKey);
  EXPECT_EQ(got[0].key, Key::Return);
  EXPECT_TRUE(clicks_->got.empty()) << "the default button's shortcut did not see it";
  EXPECT_FALSE(ui_->focus().listening());

  listen();
  tapPad(PadButton::B);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_FALSE(got[1].isKey);
  EXPECT_EQ(got[1].pad, PadButton::B) << "B can be bound: only Back cancels on a controller";

  listen();
  in_->pressKey(Key::Escape);
  engine_->runFrames(1);
  EXPECT_FALSE(in_->backPressed()) << "the back key was the listener's";
  in_->releaseKey(Key::Escape);
  engine_->runFrames(1);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(got[2].cancelled);
}

TEST_F(UiFocusTest, ListeningForAStickTakesOnlyOneMovedFromRestWellPastHalfWay) {
  std::vector<CapturedInput> got;
  auto listen = [&](bool axes) { ui_->focus().listen([&](const CapturedInput& c) { got.push_back(c); }, axes); };

  // Not asked for: a stick is nobody's, the next button still is.
  listen(false);
  in_->movePadAxis(PadAxis::RightX, 0.95f);
  engine_->runFrames(2);
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(ui_->focus().listening());
  in_->movePadAxis(PadAxis::RightX, 0);
  tapPad(PadButton::X);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].pad, PadButton::X);

  // A stick held when listening began counts only once it has been let go.
  in_->movePadAxis(PadAxis::LeftY, -0.9f);
  engine_->runFrames(1);
  listen(true);
  engine_->runFrames(3);
  EXPECT_EQ(got.size(), 1u) << "held over from before";
  in_->movePadAxis(PadAxis::LeftY, 0.1f);
  engine_->runFrames(1);
  in_->movePadAxis(PadAxis::LeftY, -0.6f);  // past half way, short of the mark
  engine_->runFrames(1);
  EXPECT_EQ(got.size(), 1u);
  in_->movePadAxis(PadAxis::LeftY, -0.9f);
  engine_->runFrames(1);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[1].isAxis);
  EXPECT_EQ(got[1].axis, PadAxis::LeftY);
  EXPECT_EQ(got[1].rawSign, -1);
  std::string before = focused();
  engine_->runFrames(5);
  EXPECT_EQ(focused(), before) << "the stick still pushed does not go on to move the focus";
  in_->movePadAxis(PadAxis::LeftY, 0);
  engine_->runFrames(1);

  listen(true);
  in_->movePadAxis(PadAxis::RightTrigger, 0.8f);
  engine_->runFrames(1);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2].axis, PadAxis::RightTrigger);
  EXPECT_EQ(got[2].rawSign, 1);
  in_->movePadAxis(PadAxis::RightTrigger, 0);
  engine_->runFrames(1);
}

// A button of the canvas drawn over a page as it opens (the HUD's resume
// button over the pause page) does not take the focus from the page's own.
TEST_F(UiFocusTest, APageThatOpensStartsOnItsOwnFirstButtonEveryTime) {
  Button& over = button("Over", *page_->parent(), {{0, 1}, {0, 1}, {0, 1}, {120, 80}, {20, -20}});
  over.object().setActive(false);
  engine_->runFrames(1);
  tap(Key::Down);
  tap(Key::Left);
  ASSERT_EQ(focused(), "A");
  for (int time = 1; time <= 2; ++time) {
    SCOPED_TRACE("opened " + std::to_string(time) + " times");
    dialog_->setActive(true);
    over.object().setActive(true);
    engine_->runFrames(1);
    auto cands = ui_->focus().candidates();
    ASSERT_EQ(cands.front(), &over) << "first in reading order";
    EXPECT_EQ(focused(), "Ok") << "the page's first button, not the one over it nor where it was left";
    tap(Key::Right);
    EXPECT_EQ(focused(), "Cancel");
    dialog_->setActive(false);
    over.object().setActive(false);
    engine_->runFrames(1);
    EXPECT_EQ(focused(), "A") << "back where it was before the page";
  }
  // Opened while the mouse is in use, it still starts there at the first key.
  in_->movePointer({5, 5});
  engine_->runFrames(1);
  dialog_->setActive(true);
  over.object().setActive(true);
  engine_->runFrames(2);
  tap(Key::Down);
  EXPECT_EQ(focused(), "Ok");
}

TEST_F(UiFocusTest, OnScreenControlsAreNotFocusedAndStillWorkHidden) {
  auto& hud = rect("Hud", *page_, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  auto& controls = hud.addComponent<OnScreenControls>();
  controls.hiddenBy = "HideButtons";
  Button& jump = add("JumpButton", hud, {500, -300});
  jump.object().addComponent<ButtonShortcut>().input = "Jump";
  engine_->runFrames(1);
  for (Button* b : ui_->focus().candidates()) EXPECT_NE(b, &jump);

  engine_->prefs().setInt("HideButtons", 1);
  EXPECT_TRUE(OnScreenControls::hides(*jump.target()));
  EXPECT_FALSE(OnScreenControls::hides(*find("A").target()));
  auto list = ui_->drawList();
  EXPECT_NE(std::find(list.begin(), list.end(), jump.target()), list.end()) << "still laid out, so its key reaches it";
  tap(Key::Up);  // one of Jump's keys works it, whatever the focus makes of the arrow
  EXPECT_EQ(clicks_->got, std::vector<std::string>{"JumpButton"});
}
