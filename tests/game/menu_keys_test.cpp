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
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_focus.h"
#include "heroes/main/Controls.h"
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

  std::unique_ptr<engine::Engine> eng_;
  engine::Input* in_ = nullptr;
  engine::Ui* ui_ = nullptr;
};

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
