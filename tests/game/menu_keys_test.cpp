// The shipped menus played by keys alone: on the main menu and each of its
// pages, the settings and their controls page, the world map, and a level's
// pause, how-to, game-over and win pages, Tab walks every button that can be
// pressed and comes round again, Enter presses the focused one and Escape
// goes back one step. A control is rebound on the controls page by keys too.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_focus.h"
#include "engine/ui/ui_rect.h"
#include "heroes/main/Controls.h"
#include "menus/AutoCanvasScalar.h"
#include "menus/ControlsPage.h"
#include "menus/PackRows.h"
#include "progress/CurrentLevel.h"

namespace {

namespace fs = std::filesystem;
using engine::Key;

class MenuKeys : public ::testing::Test {
protected:
  MenuKeys() {
    engine::Log::setEcho(false);
    Controls::move = 1;
    CurrentLevel::instance = nullptr;
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{fs::path(GAME_SOURCE_DIR) / "content", true, false});
    in_ = eng_->subsystem<engine::Input>();
    ui_ = engine::Ui::of(*eng_);
  }
  ~MenuKeys() override {
    eng_.reset();
    engine::Log::setEcho(true);
  }

  void open(const std::string& scene) {
    ASSERT_TRUE(eng_->loadScene(scene));
    eng_->runFrames(20);
  }
  bool shown(const std::string& path) {
    engine::Object* o = eng_->find(path);
    return o && o->activeInHierarchy();
  }
  void tap(Key k) {
    in_->pressKey(k);
    eng_->runFrames(2);
    in_->releaseKey(k);
    eng_->runFrames(2);
  }
  std::string focused() {
    engine::Button* b = ui_->focus().focused();
    return b ? b->object().name() : "";
  }
  // Tab round every button once; the names met, in order.
  std::vector<std::string> walk() {
    if (!ui_->focus().visible()) tap(Key::Tab);  // the first key only shows the focus
    std::vector<std::string> met;
    std::set<engine::Button*> seen;
    engine::Button* first = ui_->focus().focused();
    size_t n = ui_->focus().candidates().size();
    for (size_t i = 0; i < n; ++i) {
      EXPECT_TRUE(seen.insert(ui_->focus().focused()).second) << "each button once: " << focused();
      met.push_back(focused());
      tap(Key::Tab);
    }
    EXPECT_EQ(ui_->focus().focused(), first) << "Tab comes round to where it started";
    return met;
  }
  // Walks, checks the buttons named are among those met (each once), and
  // presses the one named `press` with Enter, having reached it by keys.
  void walkAndPress(const std::set<std::string>& expected, const std::string& press) {
    auto met = walk();
    std::set<std::string> unique(met.begin(), met.end());
    for (auto& e : expected) EXPECT_TRUE(unique.count(e)) << e << " not reached";
    if (press.empty()) return;
    for (size_t i = 0; i <= met.size() && focused() != press; ++i) tap(Key::Tab);
    ASSERT_EQ(focused(), press);
    tap(Key::Return);
  }

  // A button pressed by the pointer, as a page is opened by a click.
  void click(const std::string& path) {
    engine::Object* o = eng_->find(path);
    ASSERT_NE(o, nullptr) << path;
    auto* b = o->getComponent<engine::Button>();
    ASSERT_NE(b, nullptr) << path;
    b->pointerDown();
    b->pointerUp(true);
    eng_->runFrames(20);
  }
  // The names met walking round by Tab from where the focus is.
  std::vector<std::string> tabOrder() {
    std::vector<std::string> met;
    size_t n = ui_->focus().candidates().size();
    for (size_t i = 0; i < n; ++i) {
      met.push_back(focused());
      tap(Key::Tab);
    }
    return met;
  }

  std::unique_ptr<engine::Engine> eng_;
  engine::Input* in_ = nullptr;
  engine::Ui* ui_ = nullptr;
};

// Where each page's focus starts at the first key, and the way Tab goes round
// it from there: as the page reads, the first setting before the corner
// button beside the title, the main menu's side bars column by column
// rather than zigzagging across the middle.
TEST_F(MenuKeys, EachPageStartsOnItsFirstItemAndTabGoesAsItReads) {
  struct Case {
    const char* scene;
    std::vector<const char*> openers;  // clicked in turn
    const char* page;
    std::vector<std::string> order;  // from the first focus round
  };
  const Case cases[] = {
      {"MainMenu",
       {},
       "Canvas/Play",
       {"Play", "QuickStart", "Share", "Feedback", "Games", "KidsButton", "StoriesButton", "OtherGameButton",
        "RateButton", "SettingsButton", "HeroButton", "CreditsButton", "InfoButton", "Coins"}},
      {"MainMenu",
       {"Canvas/SettingsButton"},
       "Canvas/SettingsPage",
       {"Sound", "Music", "Toggle", "Down", "Up", "Down", "Up", "Back", "Controls"}},
      {"MainMenu", {"Canvas/SettingsButton", "Canvas/SettingsPage/Panel/Controls"}, "Canvas/ControlsPage", {"Row1"}},
      {"MainMenu",
       {"Canvas/CreditsButton"},
       "Canvas/CreditsPage",
       {"Facebook", "Twitter", "Pictures", "MoreGames", "Back"}},
      {"MainMenu", {"Canvas/HeroButton"}, "Canvas/CharacterPage", {"Raje", "Jenny", "Back"}},
      {"MainMenu", {"Canvas/KidsButton"}, "Canvas/KidsPage", {"Draw", "Back"}},
      {"World", {}, "Canvas/LevelStage", {"World1Pack", "Arrow2", "HomeButton", "Arrow1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    open(c.scene);
    for (const char* opener : c.openers) click(opener);
    ASSERT_TRUE(shown(c.page));
    tap(Key::Tab);  // the first key shows the focus where the page starts
    auto order = tabOrder();
    if (c.order.size() == 1) order.resize(1);
    EXPECT_EQ(order, c.order);
  }
}

// On a tall screen the main menu's pages grow to the screen's width, each
// wholly on screen with its buttons inside it and still walked by Tab; on a
// wide screen they keep their written size.
TEST_F(MenuKeys, PagesGrowToATallScreensWidthAndStayOnIt) {
  struct Case {
    engine::Vec2 screen;
    bool grown;
  };
  const Case screens[] = {{{800, 1280}, true}, {{1080, 1920}, true}, {{1280, 720}, false}, {{1024, 768}, false}};
  const char* pages[][2] = {{"Canvas/SettingsButton", "SettingsPage"}, {"Canvas/CreditsButton", "CreditsPage"},
                            {"Canvas/InfoButton", "InfoPage"},         {"Canvas/HeroButton", "CharacterPage"},
                            {"Canvas/KidsButton", "KidsPage"},         {"Canvas/Coins", "CoinsPopup"}};
  for (const Case& c : screens) {
    SCOPED_TRACE(std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y)));
    open("MainMenu");
    ui_->setScreenSize(c.screen);
    eng_->find("Canvas")->getComponent<engine::CanvasScaler>()->matchWidthOrHeight =
        AutoCanvasScalar::matchFor(c.screen.x, c.screen.y);
    for (auto& [opener, name] : pages) {
      SCOPED_TRACE(name);
      const std::string page = std::string("Canvas/") + name;
      click(opener);
      ASSERT_TRUE(shown(page));
      engine::Rect panel = eng_->find(page + "/Panel")->getComponent<engine::UiRect>()->screenRect();
      EXPECT_TRUE(panel.x >= 0 && panel.y >= 0 && panel.x + panel.w <= c.screen.x + 0.5f &&
                  panel.y + panel.h <= c.screen.y + 0.5f)
          << "on screen";
      if (c.grown) {
        EXPECT_GE(eng_->find(page + "/Panel")->transform().localScale().x, 1.5f) << "grown";
        EXPECT_GE(panel.w, 0.6f * c.screen.x) << "towards the screen's width";
      } else {
        EXPECT_FLOAT_EQ(eng_->find(page + "/Panel")->transform().localScale().x, 1.0f);
      }
      std::vector<engine::Button*> buttons = eng_->find(page)->getComponentsInChildren<engine::Button>();
      ASSERT_FALSE(buttons.empty());
      auto cands = ui_->focus().candidates();
      for (engine::Button* b : buttons) {
        if (!b->isInteractable()) continue;
        engine::Rect r = b->getComponent<engine::UiRect>()->screenRect();
        EXPECT_TRUE(r.x >= panel.x - 0.5f && r.x + r.w <= panel.x + panel.w + 0.5f && r.y >= panel.y - 0.5f &&
                    r.y + r.h <= panel.y + panel.h + 0.5f)
            << b->object().name() << " inside its page";
        EXPECT_NE(std::find(cands.begin(), cands.end(), b), cands.end()) << b->object().name() << " walked by Tab";
      }
      tap(Key::Escape);
      ASSERT_FALSE(shown(page));
    }
  }
}

// On a tall screen the controls page stands in one column filling the
// screen's height, in larger type than two squeezed columns would allow;
// every row lies on screen, none over another, and each is reached in turn by
// Tab and by the d-pad, and chosen by the pad's A. On a wide screen again it
// goes back to its two columns.
TEST_F(MenuKeys, TheControlsPageStandsInOneColumnOnATallScreen) {
  // The screen's size as the window would give it, and the canvas's shape for it.
  auto screenOf = [&](engine::Vec2 size) {
    ui_->setScreenSize(size);
    eng_->find("Canvas")->getComponent<engine::CanvasScaler>()->matchWidthOrHeight =
        AutoCanvasScalar::matchFor(size.x, size.y);
  };
  open("MainMenu");
  screenOf({800, 1280});
  click("Canvas/SettingsButton");
  click("Canvas/SettingsPage/Panel/Controls");
  ASSERT_TRUE(shown("Canvas/ControlsPage"));
  auto* page = eng_->find("Canvas/ControlsPage")->getComponent<ControlsPage>();
  EXPECT_TRUE(page->oneColumn());
  const engine::Vec2 screen = ui_->screenSize();
  ASSERT_EQ(screen.x, 800);
  ASSERT_EQ(screen.y, 1280);
  auto rectOf = [&](const std::string& path) {
    engine::Object* o = eng_->find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->getComponent<engine::UiRect>()->screenRect() : engine::Rect{};
  };
  auto onScreen = [&](const engine::Rect& r) {
    return r.x >= 0 && r.y >= 0 && r.x + r.w <= screen.x + 0.5f && r.y + r.h <= screen.y + 0.5f;
  };
  const std::string panel = "Canvas/ControlsPage/Panel/";
  std::vector<std::string> rows;
  for (auto& child : eng_->find("Canvas/ControlsPage/Panel")->children())
    if (child->name().rfind("Row", 0) == 0) rows.push_back(child->name());
  ASSERT_EQ(rows.size(), in_->controls().size());
  float scale = eng_->find("Canvas")->getComponent<engine::Canvas>()->scaleFactor();
  engine::Rect last{};
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i]);
    engine::Rect r = rectOf(panel + rows[i]);
    EXPECT_TRUE(onScreen(r));
    EXPECT_GE(r.h, 24) << "tall enough to tap";
    if (i > 0) {
      EXPECT_FLOAT_EQ(r.x, last.x) << "one column";
      EXPECT_GE(r.y, last.y + last.h) << "below the row before, not over it";
    }
    last = r;
    for (const char* part : {"Name", "Keys", "Pad"}) {
      engine::Object* o = eng_->find(panel + rows[i] + "/" + part);
      ASSERT_NE(o, nullptr);
      EXPECT_GE(o->getComponent<engine::Text>()->fontSize * scale, 15.0f) << part << " readable";
      engine::Rect t = o->getComponent<engine::UiRect>()->screenRect();
      EXPECT_TRUE(t.x >= r.x - 0.5f && t.x + t.w <= r.x + r.w + 0.5f) << part << " inside its row";
    }
  }
  for (const char* below : {"Status", "OnScreen", "Reset", "Back"}) {
    engine::Rect r = rectOf(panel + below);
    EXPECT_TRUE(onScreen(r)) << below;
    EXPECT_GE(r.y, last.y + last.h) << below << " under the rows";
  }
  EXPECT_FALSE(shown(panel + "KeysHead2")) << "one column has one head";

  // By keys: Tab from the first row goes down the rows in turn, then the buttons.
  tap(Key::Tab);
  std::vector<std::string> expected = rows;
  for (const char* b : {"OnScreen", "Reset", "Back"}) expected.push_back(b);
  EXPECT_EQ(tabOrder(), expected);
  // By pad: the d-pad walks down every row, and A chooses one.
  auto tapPad = [&](engine::PadButton b) {
    in_->pressPad(b);
    eng_->runFrames(2);
    in_->releasePad(b);
    eng_->runFrames(2);
  };
  ASSERT_EQ(focused(), rows.front());
  for (size_t i = 1; i < rows.size(); ++i) {
    tapPad(engine::PadButton::DpadDown);
    ASSERT_EQ(focused(), rows[i]);
  }
  tapPad(engine::PadButton::A);
  EXPECT_TRUE(ui_->focus().listening());
  tap(Key::Escape);
  EXPECT_TRUE(shown("Canvas/ControlsPage")) << "Escape cancelled the binding only";

  screenOf({1280, 720});
  eng_->runFrames(2);
  EXPECT_FALSE(page->oneColumn());
  EXPECT_TRUE(shown(panel + "KeysHead2"));
  engine::Rect first = rectOf(panel + rows.front()), beside = rectOf(panel + rows[rows.size() / 2 + rows.size() % 2]);
  EXPECT_FLOAT_EQ(first.y, beside.y) << "two columns again";
  EXPECT_GT(beside.x, first.x + first.w);
}

TEST_F(MenuKeys, TheMainMenuAndEachOfItsPagesByKeys) {
  open("MainMenu");
  tap(Key::Down);
  EXPECT_EQ(focused(), "Play") << "the focus starts on the button Enter works";
  struct PageCase {
    const char* button;
    const char* page;
    std::set<std::string> buttons;
  };
  const PageCase pages[] = {
      {"CreditsButton", "Canvas/CreditsPage", {"Facebook", "Twitter", "Pictures", "MoreGames", "Back"}},
      {"InfoButton", "Canvas/InfoPage", {"GamePage", "Rate", "Feedback", "Back"}},
      {"KidsButton", "Canvas/KidsPage", {"Draw", "Back"}},
      {"StoriesButton", "Canvas/MardaniPage", {"Devi", "Zorv", "Back"}},
      {"OtherGameButton", "Canvas/OtherGamePage", {"GetIt", "TheirGames", "Back"}},
  };
  for (const PageCase& p : pages) {
    SCOPED_TRACE(p.page);
    walkAndPress({"Play", "QuickStart", "SettingsButton", p.button, "Share", "Feedback"}, p.button);
    ASSERT_TRUE(shown(p.page));
    walkAndPress(p.buttons, "");
    tap(Key::Escape);
    EXPECT_FALSE(shown(p.page)) << "Escape goes back";
    EXPECT_FALSE(shown("Canvas/ExitPage")) << "and only one step";
    EXPECT_EQ(focused(), p.button) << "the focus is back on the button that opened the page";
  }
  // Escape on the menu itself asks before leaving; Escape again says no.
  tap(Key::Escape);
  ASSERT_TRUE(shown("Canvas/ExitPage"));
  walkAndPress({"Yes", "No"}, "");
  tap(Key::Escape);
  EXPECT_FALSE(shown("Canvas/ExitPage"));
  EXPECT_FALSE(eng_->quitRequested());
}

TEST_F(MenuKeys, TheSettingsAndTheirControlsPageByKeysRebindAControl) {
  open("MainMenu");
  tap(Key::Down);
  walkAndPress({"SettingsButton"}, "SettingsButton");
  ASSERT_TRUE(shown("Canvas/SettingsPage"));
  walkAndPress({"Sound", "Music", "Toggle", "Down", "Up", "Controls", "Back"}, "Controls");
  ASSERT_TRUE(shown("Canvas/ControlsPage"));

  auto* rows = eng_->find("Canvas/ControlsPage/Panel");
  ASSERT_NE(rows, nullptr);
  std::set<std::string> expected = {"OnScreen", "Reset", "Back"};
  std::string jumpRow;
  for (auto& child : rows->children()) {
    if (child->name().rfind("Row", 0) != 0) continue;
    expected.insert(child->name());
    auto* label = eng_->find("Canvas/ControlsPage/Panel/" + child->name() + "/Name");
    if (label && label->getComponent<engine::Text>()->text == "Jump") jumpRow = child->name();
  }
  EXPECT_EQ(expected.size(), in_->controls().size() + 3) << "a row for every control";
  ASSERT_FALSE(jumpRow.empty());
  walkAndPress(expected, jumpRow);
  auto status = [&] { return eng_->find("Canvas/ControlsPage/Panel/Status")->getComponent<engine::Text>()->text; };
  EXPECT_NE(status().find("Press a key"), std::string::npos) << status();
  tap(Key::K);
  EXPECT_EQ(in_->controlKeys("Jump"), std::vector<Key>{Key::K});
  EXPECT_EQ(eng_->find("Canvas/ControlsPage/Panel/" + jumpRow + "/Keys")->getComponent<engine::Text>()->text, "K");
  EXPECT_TRUE(shown("Canvas/ControlsPage")) << "the key went to the binding, nothing else";

  // Escape while waiting cancels and stays on the page; then it goes back.
  tap(Key::Return);
  tap(Key::Escape);
  EXPECT_NE(status().find("unchanged"), std::string::npos) << status();
  EXPECT_TRUE(shown("Canvas/ControlsPage"));
  walkAndPress({}, "Reset");
  EXPECT_EQ(in_->controlKeys("Jump"), (std::vector<Key>{Key::Space, Key::W, Key::Up}));
  tap(Key::Escape);
  EXPECT_FALSE(shown("Canvas/ControlsPage"));
  EXPECT_TRUE(shown("Canvas/SettingsPage"));
  tap(Key::Escape);
  EXPECT_FALSE(shown("Canvas/SettingsPage"));
  EXPECT_FALSE(shown("Canvas/ExitPage"));
}

// The controls page by controller: a way of a stick is rebound by moving the
// new stick, and the whole axis follows; a button's row waits for a button
// and lets sticks pass; every stick and trigger input is named, with the keys
// that stand in for it, and the reset brings the game's own back.
TEST_F(MenuKeys, TheControlsPageNamesAndRebindsSticksAndTriggers) {
  open("MainMenu");
  tap(Key::Down);
  walkAndPress({"SettingsButton"}, "SettingsButton");
  walkAndPress({"Controls"}, "Controls");
  ASSERT_TRUE(shown("Canvas/ControlsPage"));
  const std::string panel = "Canvas/ControlsPage/Panel/";
  // The row whose name reads `title`, and what its labels show.
  auto row = [&](const std::string& title) -> std::string {
    for (auto& child : eng_->find("Canvas/ControlsPage/Panel")->children()) {
      auto* name = eng_->find(panel + child->name() + "/Name");
      if (name && name->getComponent<engine::Text>()->text == title) return child->name();
    }
    ADD_FAILURE() << "no row named " << title;
    return "";
  };
  auto label = [&](const std::string& title, const char* column) {
    return eng_->find(panel + row(title) + "/" + column)->getComponent<engine::Text>()->text;
  };
  struct Shown {
    const char* title;
    const char* keys;
    const char* pad;
  };
  const Shown shownNow[] = {{"Bow aim left", "-", "Left stick left"},
                            {"Bow aim up", "W / Up", "Left stick up"},
                            {"Gas", "D / Right", "Right trigger"},
                            {"Brake", "A / Left", "Left trigger"},
                            {"Bow draw", "Space", "Right trigger / RB"},
                            {"Move left", "A / Left", "Left stick left / D-pad left"},
                            {"Jump", "Space / W / Up", "A"}};
  for (const Shown& s : shownNow) {
    SCOPED_TRACE(s.title);
    EXPECT_EQ(label(s.title, "Keys"), s.keys);
    EXPECT_EQ(label(s.title, "Pad"), s.pad);
  }
  auto status = [&] { return eng_->find(panel + "Status")->getComponent<engine::Text>()->text; };
  auto tapPad = [&](engine::PadButton b) {
    in_->pressPad(b);
    eng_->runFrames(2);
    in_->releasePad(b);
    eng_->runFrames(2);
  };
  auto stick = [&](engine::PadAxis a, float v) {
    in_->movePadAxis(a, v);
    eng_->runFrames(2);
    in_->movePadAxis(a, 0);
    eng_->runFrames(2);
  };
  auto choose = [&](const std::string& title) {
    std::string r = row(title);
    for (size_t i = 0; i <= ui_->focus().candidates().size() && focused() != r; ++i) tap(Key::Tab);
    ASSERT_EQ(focused(), r);
    tapPad(engine::PadButton::A);
  };

  choose("Bow aim left");
  EXPECT_NE(status().find("stick"), std::string::npos) << status();
  stick(engine::PadAxis::RightX, -0.9f);
  using Use = engine::PadAxisUse;
  EXPECT_EQ(in_->controlSticks("BowAimX-"), (std::vector<Use>{{engine::PadAxis::RightX, -1}}));
  EXPECT_EQ(label("Bow aim left", "Pad"), "Right stick left");
  EXPECT_EQ(label("Bow aim right", "Pad"), "Right stick right") << "the other way follows";
  EXPECT_NE(status().find("Right stick left"), std::string::npos) << status();

  choose("Gas");
  in_->movePadAxis(engine::PadAxis::LeftTrigger, 1.0f);
  eng_->runFrames(2);
  in_->movePadAxis(engine::PadAxis::LeftTrigger, 0);
  eng_->runFrames(2);
  EXPECT_EQ(label("Gas", "Pad"), "Left trigger");

  choose("Jump");
  stick(engine::PadAxis::RightY, 0.95f);
  EXPECT_TRUE(ui_->focus().listening()) << "a button's row lets the stick pass";
  tapPad(engine::PadButton::Y);
  EXPECT_EQ(in_->controlPad("Jump"), std::vector<engine::PadButton>{engine::PadButton::Y});
  EXPECT_EQ(label("Jump", "Pad"), "Y");

  walkAndPress({}, "Reset");
  EXPECT_EQ(label("Bow aim left", "Pad"), "Left stick left");
  EXPECT_EQ(label("Gas", "Pad"), "Right trigger");
  EXPECT_EQ(label("Jump", "Pad"), "A");
}

// By controller, each page that opens over a level's HUD starts on its own
// first button (the pause page on Resume, not on the HUD's resume button
// drawn over it), and A then works that button.
TEST_F(MenuKeys, ALevelsPagesStartOnTheirOwnButtonsByPad) {
  auto tapPad = [&](engine::PadButton b) {
    in_->pressPad(b);
    eng_->runFrames(2);
    in_->releasePad(b);
    eng_->runFrames(2);
  };
  auto onPage = [&](const std::string& page) {
    engine::Button* b = ui_->focus().focused();
    for (engine::Object* o = b ? &b->object() : nullptr; o; o = o->parent())
      if (o == eng_->find(page)) return true;
    return false;
  };
  open("Level1.1");
  for (int time = 1; time <= 2; ++time) {
    SCOPED_TRACE("paused " + std::to_string(time) + " times");
    tapPad(engine::PadButton::Start);
    ASSERT_TRUE(shown("Canvas/PausePage"));
    tapPad(engine::PadButton::DpadDown);  // shows the focus
    EXPECT_EQ(focused(), "Resume") << "not where it was left the time before";
    if (time == 1) {
      tapPad(engine::PadButton::DpadDown);
      EXPECT_EQ(focused(), "Restart");
      tapPad(engine::PadButton::B);  // back: the page closes with the focus on Restart
    } else {
      tapPad(engine::PadButton::A);
    }
    EXPECT_FALSE(shown("Canvas/PausePage"));
    EXPECT_FLOAT_EQ(eng_->timeScale(), 1.0f);
  }
  tapPad(engine::PadButton::LeftStick);
  ASSERT_TRUE(shown("Canvas/HowToPage"));
  tapPad(engine::PadButton::DpadDown);
  EXPECT_TRUE(onPage("Canvas/HowToPage")) << focused();
  tapPad(engine::PadButton::A);
  EXPECT_FALSE(shown("Canvas/HowToPage"));

  for (const char* page : {"GameOverPage", "WinPage"}) {
    SCOPED_TRACE(page);
    open("Level1.1");
    for (auto& child : eng_->find("Canvas")->children())
      if (child->name() == page) child->setActive(true);
    eng_->setTimeScale(0);
    eng_->runFrames(1);
    tapPad(engine::PadButton::DpadDown);
    EXPECT_TRUE(onPage(std::string("Canvas/") + page)) << focused();
  }
}

// The hero chooser hides the title while it is up; Escape leaves it for the
// menu with the title back, rather than asking to leave the game.
TEST_F(MenuKeys, TheHeroChooserGoesBackToTheMenu) {
  open("MainMenu");
  tap(Key::Down);
  walkAndPress({"HeroButton"}, "HeroButton");
  ASSERT_TRUE(shown("Canvas/CharacterPage"));
  EXPECT_FALSE(shown("Canvas/TitlePanel"));
  walkAndPress({"Raje", "Jenny", "Back"}, "");
  tap(Key::Escape);
  EXPECT_FALSE(shown("Canvas/CharacterPage"));
  EXPECT_TRUE(shown("Canvas/TitlePanel"));
  EXPECT_FALSE(shown("Canvas/ExitPage")) << "one step back, not the exit question";
  EXPECT_EQ(focused(), "HeroButton");
}

// The first press on the map, by keys or by pad, shows the focus on the first
// pack and the next opens it; it never lands on Home, which leaves the map.
TEST_F(MenuKeys, TheMapsFocusStartsOnItsFirstPack) {
  struct Way {
    const char* name;
    std::function<void(bool)> move, press;
  };
  auto key = [&](Key k) { return [this, k](bool down) { down ? in_->pressKey(k) : in_->releaseKey(k); }; };
  auto pad = [&](engine::PadButton b) {
    return [this, b](bool down) { down ? in_->pressPad(b) : in_->releasePad(b); };
  };
  const Way ways[] = {{"keys", key(Key::Down), key(Key::Return)},
                      {"pad", pad(engine::PadButton::DpadDown), pad(engine::PadButton::A)}};
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    open("World");
    for (auto* act : {&w.move, &w.press}) {
      (*act)(true);
      eng_->runFrames(2);
      (*act)(false);
      eng_->runFrames(2);
      if (act == &w.move) {
        EXPECT_EQ(focused(), "World1Pack");
      }
    }
    EXPECT_EQ(eng_->activeScene().name(), "World");
    EXPECT_TRUE(shown("Canvas/MainWorldPage"));
  }
}

// A pack's page opened by pad starts on its first level, not on the map's
// Back button above it, and each page of the map opened over another (a
// character's panel over the story's page) starts on its own button.
TEST_F(MenuKeys, TheMapsPagesStartOnTheirOwnButtonsByPad) {
  auto tapPad = [&](engine::PadButton b) {
    in_->pressPad(b);
    eng_->runFrames(2);
    in_->releasePad(b);
    eng_->runFrames(2);
  };
  struct Case {
    std::vector<const char*> openers;  // pressed in turn by keys, the last by A
    const char* page;
    const char* first;
  };
  const Case cases[] = {{{"World1Pack"}, "Canvas/MainWorldPage", "Level1"},
                        {{"Arrow2", "FlatPack"}, "Canvas/FlatPage", "World1"},
                        {{"Arrow2", "StoryPack"}, "Canvas/CharactersPage", "RajeButton"},
                        {{"Arrow2", "StoryPack", "JennyButton"}, "Canvas/JennyPanel", "Back"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    open("World");
    tap(Key::Down);
    for (const char* opener : c.openers) {
      for (size_t i = 0; i <= ui_->focus().candidates().size() && focused() != opener; ++i) tap(Key::Tab);
      ASSERT_EQ(focused(), opener);
      tapPad(engine::PadButton::A);
    }
    ASSERT_TRUE(shown(c.page));
    EXPECT_EQ(focused(), c.first);
  }
}

// Either page arrow on the map turns to the other row of packs and round
// again, so the focus left on an arrow always has a next press; at every
// screen shape the arrows and their focus rings stay clear of every card.
TEST_F(MenuKeys, TheMapsArrowsTurnRoundThePacksAndNeverCoverACard) {
  open("World");
  auto row = [&] { return shown("Canvas/LevelStage/Packs1") ? 1 : shown("Canvas/LevelStage/Packs2") ? 2 : 0; };
  ASSERT_EQ(row(), 1);
  tap(Key::Tab);
  for (const char* arrow : {"Arrow2", "Arrow1"}) {
    SCOPED_TRACE(arrow);
    for (size_t i = 0; i <= ui_->focus().candidates().size() && focused() != arrow; ++i) tap(Key::Tab);
    ASSERT_EQ(focused(), arrow);
    tap(Key::Return);
    EXPECT_EQ(row(), 2);
    EXPECT_EQ(focused(), arrow) << "the focus stays on the arrow";
    tap(Key::Return);
    EXPECT_EQ(row(), 1) << "and the next press turns round";
  }

  const engine::Vec2 screens[] = {{1280, 720}, {1920, 1080}, {800, 1280}};
  auto rectOf = [&](const std::string& path) { return eng_->find(path)->getComponent<engine::UiRect>()->screenRect(); };
  auto apart = [](const engine::Rect& a, const engine::Rect& b) {
    return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
  };
  const char* rows[][4] = {{"Packs1/World1Pack", "Packs1/Pack2", "Packs1/Pack3", "Packs1/Pack4"},
                           {"Packs2/FlatPack", "Packs2/StoryPack", "Packs2/Pack7", nullptr}};
  auto* packs = eng_->find("Canvas/LevelStage")->getComponent<PackRows>();
  for (engine::Vec2 screen : screens)
    for (auto& cards : rows) {
      SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
      if (!shown(std::string("Canvas/LevelStage/") + cards[0])) packs->Turn();
      ui_->setScreenSize(screen);
      eng_->find("Canvas")->getComponent<engine::CanvasScaler>()->matchWidthOrHeight =
          AutoCanvasScalar::matchFor(screen.x, screen.y);
      for (const char* arrow : {"Arrow1", "Arrow2"}) {
        // The ring is drawn a few pixels outside the button.
        engine::Rect a = rectOf(std::string("Canvas/") + arrow);
        engine::Rect ring{a.x - 9, a.y - 9, a.w + 18, a.h + 18};
        EXPECT_TRUE(ring.x >= 0 && ring.x + ring.w <= screen.x) << arrow << " on screen";
        for (const char* card : cards) {
          if (!card) continue;
          ASSERT_TRUE(shown(std::string("Canvas/LevelStage/") + card));
          engine::Rect c = rectOf(std::string("Canvas/LevelStage/") + card);
          engine::Rect cardRing{c.x - 9, c.y - 9, c.w + 18, c.h + 18};
          EXPECT_TRUE(apart(ring, cardRing)) << arrow << " over " << card;
        }
      }
    }
}

// On a tall screen each grid of cards on the map stands in fewer columns,
// grown: every card on screen, none over another, each that can be pressed
// walked by Tab; on a wide screen the cards keep their written places.
TEST_F(MenuKeys, TheMapsCardsStandInFewerLargerColumnsOnATallScreen) {
  struct Grid {
    std::vector<const char*> openers;  // clicked in turn from the packs
    const char* cards;                 // the object whose buttons are the cards
  };
  const Grid grids[] = {{{}, "Canvas/LevelStage/Packs1"},
                        {{"Canvas/Arrow2"}, "Canvas/LevelStage/Packs2"},
                        {{"Canvas/LevelStage/Packs1/World1Pack"}, "Canvas/MainWorldPage"},
                        {{"Canvas/Arrow2", "Canvas/LevelStage/Packs2/FlatPack"}, "Canvas/FlatPage/Screen1"},
                        {{"Canvas/Arrow2", "Canvas/LevelStage/Packs2/StoryPack"}, "Canvas/CharactersPage"}};
  const engine::Vec2 screens[] = {{800, 1280}, {1280, 720}};
  for (engine::Vec2 screen : screens) {
    const bool tall = screen.y > screen.x;
    for (const Grid& g : grids) {
      SCOPED_TRACE(std::string(g.cards) + (tall ? " tall" : " wide"));
      open("World");
      ui_->setScreenSize(screen);
      eng_->find("Canvas")->getComponent<engine::CanvasScaler>()->matchWidthOrHeight =
          AutoCanvasScalar::matchFor(screen.x, screen.y);
      eng_->runFrames(1);
      for (const char* opener : g.openers) click(opener);
      ASSERT_TRUE(shown(g.cards));
      std::vector<engine::Button*> cards;
      for (auto& c : eng_->find(g.cards)->children())
        if (auto* b = c->getComponent<engine::Button>()) cards.push_back(b);
      ASSERT_GE(cards.size(), 3u);
      auto cands = ui_->focus().candidates();
      std::vector<engine::Rect> rects;
      for (engine::Button* b : cards) {
        SCOPED_TRACE(b->object().name());
        engine::Rect r = b->getComponent<engine::UiRect>()->screenRect();
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= screen.x + 0.5f && r.y + r.h <= screen.y + 0.5f)
            << "on screen";
        EXPECT_EQ(b->object().transform().localScale().x >= 1.4f, tall) << "grown, only on a tall screen";
        for (const engine::Rect& o : rects)
          EXPECT_TRUE(r.x + r.w <= o.x || o.x + o.w <= r.x || r.y + r.h <= o.y || o.y + o.h <= r.y) << "over another";
        rects.push_back(r);
        if (b->isInteractable()) {
          EXPECT_NE(std::find(cands.begin(), cands.end(), b), cands.end()) << "walked by Tab";
        }
      }
    }
  }
}

TEST_F(MenuKeys, TheWorldMapByKeys) {
  open("World");
  walkAndPress({"World1Pack", "HomeButton"}, "World1Pack");
  ASSERT_TRUE(shown("Canvas/MainWorldPage"));
  // Level 1 is open on a first visit; the locked ones cannot be pressed, so the focus skips them.
  auto met = walk();
  EXPECT_NE(std::find(met.begin(), met.end(), "Level1"), met.end());
  EXPECT_EQ(std::find(met.begin(), met.end(), "Level9"), met.end());
  tap(Key::Escape);
  EXPECT_FALSE(shown("Canvas/MainWorldPage"));
  EXPECT_TRUE(shown("Canvas/LevelStage"));
  EXPECT_FALSE(eng_->quitRequested()) << "Escape went back a page";
  tap(Key::Escape);
  eng_->runFrames(5);
  EXPECT_EQ(eng_->activeScene().name(), "MainMenu") << "and from the packs, home";
}

TEST_F(MenuKeys, ALevelsPagesByKeys) {
  open("Level1.1");
  // Pause, walk the pause page and resume from it.
  tap(Key::P);
  ASSERT_TRUE(shown("Canvas/PausePage"));
  walkAndPress({"Resume", "Restart", "Home", "ResumeButton"}, "Resume");
  EXPECT_FALSE(shown("Canvas/PausePage"));
  EXPECT_FLOAT_EQ(eng_->timeScale(), 1.0f);

  // The how-to page opens from its key and names every action's keys.
  tap(Key::H);
  ASSERT_TRUE(shown("Canvas/HowToPage"));
  auto cell = [&](const char* column, int row) {
    return eng_->find("Canvas/HowToPage/Panel/" + std::string(column) + std::to_string(row))
        ->getComponent<engine::Text>()
        ->text;
  };
  const std::pair<const char*, const char*> rows[] = {
      {"Space / W / Up", "A"}, {"S / Down", "D-pad down"}, {"J", "X"}, {"L", "RB"}, {"K", "Y"}, {"P", "Start"},
      {"H / F1", "L3"}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(cell("Keys", i + 1), rows[i].first);
    EXPECT_EQ(cell("Pad", i + 1), rows[i].second);
  }
  walkAndPress({"Close"}, "Close");
  EXPECT_FALSE(shown("Canvas/HowToPage"));

  struct EndCase {
    const char* page;
    std::set<std::string> buttons;
    const char* press;
    const char* loads;
  };
  const EndCase ends[] = {{"Canvas/GameOverPage", {"Restart", "Home"}, "Restart", "Level1.1"},
                          {"Canvas/WinPage", {"Next", "Retry", "Home"}, "Next", "Level1.2"}};
  for (const EndCase& e : ends) {
    SCOPED_TRACE(e.page);
    open("Level1.1");
    // Shown as the level shows it (find() sees only what is active).
    engine::Object* page = nullptr;
    for (auto& child : eng_->find("Canvas")->children())
      if ("Canvas/" + child->name() == e.page) page = child.get();
    ASSERT_NE(page, nullptr);
    page->setActive(true);
    eng_->setTimeScale(0);
    eng_->runFrames(1);
    eng_->createObject("OldSceneMark");  // gone once the level is loaded afresh
    walkAndPress(e.buttons, e.press);
    for (int i = 0; i < 300 && eng_->find("OldSceneMark"); ++i) eng_->runFrames(1);
    EXPECT_EQ(eng_->activeScene().name(), e.loads);
    EXPECT_FALSE(shown(e.page)) << "a fresh start of the level";
  }
}

}  // namespace
