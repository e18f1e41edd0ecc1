// What a player hears and sees of play: the first level's win demo replayed
// into a recording sound backend (each action's sound on the frame the action
// shows, at the settings' volumes, and the level's music throughout), a fall
// told on the game-over page, and the hurt's flash, sound and energy bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/render/skeleton_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_focus.h"
#include "heroes/main/Controls.h"
#include "heroes/main/MainKit.h"
#include "menus/SettingsPage.h"
#include "presentation/HurtFlash.h"
#include "progress/ProgressKeys.h"

namespace {

namespace fs = std::filesystem;
using Recorder = engine::RecordingAudioBackend;

const fs::path kContent = fs::path(GAME_SOURCE_DIR) / "content";
constexpr float kFrame = 1.0f / 60.0f;

class PlaySounds : public ::testing::Test {
protected:
  PlaySounds() {
    engine::Log::clear();
    engine::Log::setEcho(false);
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{kContent, true, false});
    recorder_ = &engine::Audio::of(*eng_)->useBackend(std::make_unique<Recorder>());
  }
  ~PlaySounds() override {
    eng_.reset();
    engine::Log::setEcho(true);
  }

  engine::Engine& eng() { return *eng_; }
  const Recorder& recorder() const { return *recorder_; }

  bool shown(const std::string& path) {
    engine::Object* o = eng().find(path);
    return o && o->activeInHierarchy();
  }

  // What happened in play, seen from outside the sound: the frames an
  // animation of the hero began and the frame a page first showed.
  struct Seen {
    std::vector<int64_t> animationStarts(const std::string& name) const {
      std::vector<int64_t> out;
      for (auto& [frame, anim] : starts)
        if (anim == name) out.push_back(frame);
      return out;
    }
    std::vector<std::pair<int64_t, std::string>> starts;
    std::vector<int64_t> strikes;  // frames a strike object (sword or ranged) came out
    int64_t pageShown = -1;
    int64_t firstFrame = -1;
    int64_t lastFrame = -1;
  };

  // Replays `demo` frame by frame, watching the hero's first track and `page`.
  Seen replay(const std::string& demo, const std::string& page) {
    Seen seen;
    auto* input = eng().subsystem<engine::Input>();
    std::string scene = input->startReplay(kContent / "demos" / demo);
    EXPECT_TRUE(eng().loadScene(scene)) << scene;
    engine::EntryId last = 0;
    bool striking = false;
    for (int i = 0; i < 60 * 150 && !eng().quitRequested(); ++i) {
      engine::runOneFrame(eng(), kFrame);
      int64_t frame = eng().time().frameCount;
      bool strikeOut = shown("Hero/SwordHit") || shown("Hero/RangedHit");
      if (strikeOut && !striking) seen.strikes.push_back(frame);
      striking = strikeOut;
      if (seen.firstFrame < 0) seen.firstFrame = frame;
      seen.lastFrame = frame;
      if (Controls* hero = eng().findObjectOfType<Controls>())
        if (auto* skeleton = hero->getComponent<engine::SkeletonAnimation>())
          if (auto now = skeleton->state().current(0); now && now->id != last) {
            last = now->id;
            if (now->time < kFrame) seen.starts.push_back({frame, now->animation});
          }
      if (seen.pageShown < 0 && shown(page)) seen.pageShown = frame;
    }
    EXPECT_TRUE(eng().quitRequested()) << demo << " did not end";
    return seen;
  }

  std::vector<int64_t> framesOf(const std::string& clip) const {
    std::vector<int64_t> out;
    for (auto& s : recorder().startsOf(clip)) out.push_back(s.frame);
    return out;
  }
  size_t count(const char* clip) const { return framesOf(clip).size(); }

  // The menus by keys alone.
  void run(int n) {
    for (int i = 0; i < n; ++i) engine::runOneFrame(eng(), kFrame);
  }
  void tap(engine::Key k) {
    auto* in = eng().subsystem<engine::Input>();
    in->pressKey(k);
    run(2);
    in->releaseKey(k);
    run(2);
  }
  std::string focused() {
    engine::Button* b = engine::Ui::of(eng())->focus().focused();
    return b ? b->object().name() : "";
  }
  // Tabs round to the button named `button`; false when it is not met.
  bool tabTo(const std::string& button) {
    size_t n = engine::Ui::of(eng())->focus().candidates().size();
    for (size_t i = 0; i <= n && focused() != button; ++i) tap(engine::Key::Tab);
    return focused() == button;
  }

  std::unique_ptr<engine::Engine> eng_;
  Recorder* recorder_ = nullptr;
};

TEST_F(PlaySounds, TheFirstLevelsWinIsHeardActionByActionOverItsMusic) {
  eng().prefs().setFloat(SettingsPage::effectsVolumeKey, 0.5f);
  eng().prefs().setFloat(SettingsPage::musicVolumeKey, 0.6f);
  Seen seen = replay("Level1.1-win.rec", "Canvas/WinPage");
  ASSERT_GE(seen.pageShown, 0) << "the demo wins";

  // Each jump and block is heard on the frame the hero shows it, and each
  // strike (sword or ranged) on the frame its strike object comes out (in the
  // air he strikes without the animation).
  struct Action {
    const char* clip;
    std::vector<int64_t> shownAt;
    float volume;  // the source's own volume at the settings' effects volume
  };
  const Action actions[] = {{"jump", seen.animationStarts(MainKit::Animations::jump), 0.8f * 0.5f},
                            {"sword", seen.strikes, 0.7f * 0.5f},
                            {"block", seen.animationStarts(MainKit::Animations::block), 0.8f * 0.5f}};
  for (const auto& a : actions) {
    SCOPED_TRACE(a.clip);
    if (std::string(a.clip) != "block") {
      EXPECT_FALSE(a.shownAt.empty()) << "the demo has a " << a.clip;
    }
    EXPECT_EQ(framesOf(a.clip), a.shownAt);
    for (auto& s : recorder().startsOf(a.clip)) EXPECT_NEAR(s.volume, a.volume, 1e-4f);
  }

  // Every jump comes down again: one landing between each jump and the next.
  std::vector<int64_t> jumps = framesOf("jump"), lands = framesOf("land");
  ASSERT_FALSE(jumps.empty());
  for (size_t i = 0; i < jumps.size(); ++i) {
    int64_t until = i + 1 < jumps.size() ? jumps[i + 1] : seen.lastFrame + 1;
    auto inside = std::count_if(lands.begin(), lands.end(), [&](int64_t f) { return f > jumps[i] && f <= until; });
    EXPECT_EQ(inside, 1) << "after the jump on frame " << jumps[i];
  }

  // The win is heard as its page opens, and nothing of losing is.
  EXPECT_EQ(framesOf("win"), std::vector<int64_t>{seen.pageShown});
  for (const char* never : {"lose", "death"}) EXPECT_TRUE(framesOf(never).empty()) << never;

  // The level's tune from the first frame to the last, coming in over its fade
  // and then at the settings' music volume; it plays on over the win page.
  ASSERT_EQ(framesOf("music_run").size(), 1u);
  EXPECT_LE(framesOf("music_run")[0], seen.firstFrame + 1);
  int frames = 0;
  for (auto& [frame, sounding] : recorder().frames()) {
    if (frame <= seen.firstFrame + 1) continue;
    SCOPED_TRACE("frame " + std::to_string(frame));
    auto music = std::find_if(sounding.begin(), sounding.end(), [](auto& s) { return s.clip == "music_run"; });
    ASSERT_NE(music, sounding.end());
    if (frame > seen.firstFrame + 40) EXPECT_NEAR(music->volume, 0.7f * 0.6f, 1e-4f);
    else EXPECT_GT(music->volume, 0.0f);
    ++frames;
  }
  EXPECT_GT(frames, 60 * 45);
}

TEST_F(PlaySounds, WithTheSwitchesOffTheDemoIsSilent) {
  eng().prefs().setInt(ProgressKeys::sound, 1);
  eng().prefs().setInt(ProgressKeys::music, 1);
  replay("Level1.1-win.rec", "Canvas/WinPage");
  std::string heard;
  for (auto& s : recorder().starts()) heard += s.clip + " ";
  EXPECT_TRUE(heard.empty()) << heard;
}

// A fall into the first gap: the death is heard, the game-over page opens with
// the losing sound and says he fell, with the hearts he had.
TEST_F(PlaySounds, AFallIsToldOnTheGameOverPage) {
  Seen seen = replay("Level1.1-over.rec", "Canvas/GameOverPage");
  ASSERT_GE(seen.pageShown, 0);
  EXPECT_EQ(framesOf("lose"), std::vector<int64_t>{seen.pageShown});
  ASSERT_EQ(framesOf("death").size(), 1u);
  EXPECT_LE(framesOf("death")[0], seen.pageShown);
  auto* message = eng().find("Canvas/GameOverPage/Panel/Message")->getComponent<engine::Text>();
  EXPECT_EQ(message->text, "You fell");
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    auto* hud = eng().find("Canvas/Hud/Hearts/Heart" + std::to_string(i) + "/Fill")->getComponent<engine::Image>();
    auto* page =
        eng().find("Canvas/GameOverPage/Panel/Hearts/Heart" + std::to_string(i))->getComponent<engine::Image>();
    EXPECT_EQ(page->spriteName(), hud->spriteName());
  }
}

// The other families: each level's own tune throughout, and its end heard
// once as its page opens, whether the page or the level's goal plays it.
struct FamilyCase {
  const char* demo;
  const char* tune;
  const char* page;
  const char* end;
};
void PrintTo(const FamilyCase& c, std::ostream* os) { *os << c.demo; }

class FamilySounds : public PlaySounds, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(FamilySounds, TheLevelsTunePlaysThroughoutAndItsEndIsHeardOnce) {
  const FamilyCase& c = GetParam();
  Seen seen = replay(c.demo, c.page);
  ASSERT_GE(seen.pageShown, 0);
  ASSERT_EQ(framesOf(c.end).size(), 1u) << c.end;
  EXPECT_GE(framesOf(c.end)[0], seen.pageShown - 60) << "heard with the end, not before";
  EXPECT_LE(framesOf(c.end)[0], seen.pageShown);
  ASSERT_EQ(framesOf(c.tune).size(), 1u);
  for (auto& [frame, sounding] : recorder().frames()) {
    if (frame <= seen.firstFrame + 1) continue;
    bool tune =
        std::any_of(sounding.begin(), sounding.end(), [&](auto& s) { return s.clip == c.tune && s.volume > 0; });
    ASSERT_TRUE(tune) << "frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, FamilySounds,
                         ::testing::Values(FamilyCase{"Level1Final-win.rec", "music_fight", "Canvas/WinPage", "win"},
                                           FamilyCase{"Level5Final-over.rec", "music_fight", "Canvas/LosePage", "lose"},
                                           FamilyCase{"Level9Final-win.rec", "music_creep", "Canvas/WinPage", "win"},
                                           FamilyCase{"Level17Final-over.rec", "music_ride", "Canvas/LosePage", "lose"},
                                           FamilyCase{"Level21Final-win.rec", "music_ride", "Canvas/WinPage", "win"},
                                           FamilyCase{"Level25Final-win.rec", "music_range", "Canvas/WinPage", "win"}),
                         [](const auto& info) {
                           std::string n = info.param.demo;
                           return n.substr(0, n.find('-')) + "_" +
                                  n.substr(n.find('-') + 1, n.find('.') - n.find('-') - 1);
                         });

// From the menu to the map: the menu's tune goes out while the map's comes in.
TEST_F(PlaySounds, TheMenusTuneHandsOverToTheMaps) {
  ASSERT_TRUE(eng().loadScene("MainMenu"));
  for (int i = 0; i < 60; ++i) engine::runOneFrame(eng(), kFrame);
  ASSERT_TRUE(eng().loadScene("World"));
  std::set<std::string> together;
  for (int i = 0; i < 90; ++i) {
    engine::runOneFrame(eng(), kFrame);
    auto& now = recorder().frames().rbegin()->second;
    if (now.size() == 2) together.insert(now[0].clip + "+" + now[1].clip);
  }
  EXPECT_FALSE(together.empty()) << "the two tunes cross";
  auto& last = recorder().frames().rbegin()->second;
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].clip, "music_map");
  EXPECT_EQ(eng().activeScene().name(), "World");
}

// The pause page is heard opening and closing, and not while the level sets
// itself up or goes with its scene.
TEST_F(PlaySounds, PagesAreHeardOpeningAndClosing) {
  ASSERT_TRUE(eng().loadScene("Level1.1"));
  for (int i = 0; i < 3; ++i) engine::runOneFrame(eng(), kFrame);
  auto* hero = eng().findObjectOfType<Controls>();
  ASSERT_NE(hero, nullptr);
  EXPECT_TRUE(framesOf("page_open").empty());
  EXPECT_TRUE(framesOf("page_close").empty());
  hero->GamePauseStop();
  engine::runOneFrame(eng(), kFrame);
  EXPECT_EQ(framesOf("page_open").size(), 1u);
  hero->GamePausePlay();
  engine::runOneFrame(eng(), kFrame);
  EXPECT_EQ(framesOf("page_close").size(), 1u);
  hero->GamePauseStop();
  hero->GamePauseHome();
  for (int i = 0; i < 3; ++i) engine::runOneFrame(eng(), kFrame);
  EXPECT_EQ(eng().activeScene().name(), "World");
  EXPECT_EQ(framesOf("page_open").size(), 2u);
  EXPECT_EQ(framesOf("page_close").size(), 1u) << "the page leaving with its level is not a close";
}

// The main menu's own pages walked by keys alone: each is heard opening when
// its button is pressed and closing when Escape takes it away, once each, and
// the menu hiding its pages as it starts (here, coming back from the map) is
// not heard at all.
TEST_F(PlaySounds, TheMainMenusPagesAreHeardOpeningAndClosingByKeys) {
  ASSERT_TRUE(eng().loadScene("World"));
  run(30);
  ASSERT_TRUE(eng().loadScene("MainMenu"));
  run(30);
  ASSERT_EQ(eng().activeScene().name(), "MainMenu");
  EXPECT_EQ(count("page_open"), 0u) << "nothing at start";
  EXPECT_EQ(count("page_close"), 0u) << "nothing at start";

  struct PageCase {
    const char* button;
    const char* page;
  };
  const PageCase pages[] = {{"SettingsButton", "Canvas/SettingsPage"},
                            {"CreditsButton", "Canvas/CreditsPage"},
                            {"InfoButton", "Canvas/InfoPage"},
                            {"KidsButton", "Canvas/KidsPage"},
                            {"StoriesButton", "Canvas/MardaniPage"},
                            {"OtherGameButton", "Canvas/OtherGamePage"},
                            {"Coins", "Canvas/CoinsPopup"},
                            {"HeroButton", "Canvas/CharacterPage"}};
  tap(engine::Key::Down);  // shows the focus
  size_t opens = 0, closes = 0;
  for (const PageCase& p : pages) {
    SCOPED_TRACE(p.page);
    ASSERT_TRUE(tabTo(p.button)) << focused();
    tap(engine::Key::Return);
    ASSERT_TRUE(shown(p.page));
    EXPECT_EQ(count("page_open"), ++opens);
    EXPECT_EQ(count("page_close"), closes);
    tap(engine::Key::Escape);
    ASSERT_FALSE(shown(p.page));
    EXPECT_EQ(count("page_open"), opens);
    EXPECT_EQ(count("page_close"), ++closes);
  }
  // The exit question on Escape, and no to it.
  tap(engine::Key::Escape);
  ASSERT_TRUE(shown("Canvas/ExitPage"));
  EXPECT_EQ(count("page_open"), ++opens);
  tap(engine::Key::Escape);
  ASSERT_FALSE(shown("Canvas/ExitPage"));
  EXPECT_EQ(count("page_close"), ++closes);
  EXPECT_EQ(count("page_open"), opens);
  EXPECT_FALSE(eng().quitRequested());
}

// The map's own pages by keys alone: the packs' pages, a character's info
// panel over the story's page and the coins popup are each heard opening and
// closing, once each, and the map setting itself up (its coins popup hidden
// as it starts) is not heard.
TEST_F(PlaySounds, TheMapsPagesAreHeardOpeningAndClosingByKeys) {
  ASSERT_TRUE(eng().loadScene("World"));
  run(30);
  ASSERT_EQ(eng().activeScene().name(), "World");
  EXPECT_EQ(count("page_open"), 0u) << "nothing at start";
  EXPECT_EQ(count("page_close"), 0u) << "nothing at start";
  ASSERT_FALSE(shown("Canvas/CoinsPopup"));

  struct Step {
    const char* press;     // reached by Tab and pressed by Enter; empty: Escape
    const char* page;      // shown after it, or hidden after Escape
    size_t opens, closes;  // heard so far
  };
  const Step steps[] = {{"World1Pack", "Canvas/MainWorldPage", 1, 0},
                        {"", "Canvas/MainWorldPage", 1, 1},
                        {"Arrow2", nullptr, 1, 1},  // the second row of packs is the same page
                        {"StoryPack", "Canvas/CharactersPage", 2, 1},
                        {"RajeButton", "Canvas/RajePanel", 3, 1},
                        {"", "Canvas/RajePanel", 3, 2},
                        {"", "Canvas/CharactersPage", 3, 3},
                        {"Buy", "Canvas/CoinsPopup", 4, 3},  // pack seven, too dear for a new player
                        {"", "Canvas/CoinsPopup", 4, 4}};
  tap(engine::Key::Down);  // shows the focus
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.press) + " " + (s.page ? s.page : ""));
    if (*s.press) {
      ASSERT_TRUE(tabTo(s.press)) << focused();
      tap(engine::Key::Return);
      if (s.page) {
        ASSERT_TRUE(shown(s.page));
      }
    } else {
      tap(engine::Key::Escape);
      ASSERT_FALSE(shown(s.page));
    }
    EXPECT_EQ(count("page_open"), s.opens);
    EXPECT_EQ(count("page_close"), s.closes);
  }
  EXPECT_EQ(eng().activeScene().name(), "World");
}

// Each hurt is heard, makes the hero blink for a moment and takes a visible
// piece of the energy bar; running out of health is told as such.
TEST_F(PlaySounds, EveryHurtSoundsFlashesAndShortensTheBar) {
  ASSERT_TRUE(eng().loadScene("Level1.1"));
  for (int i = 0; i < 3; ++i) engine::runOneFrame(eng(), kFrame);
  auto* manager = eng().findObjectOfType<LevelManager>();
  auto* hero = eng().findObjectOfType<Controls>();
  ASSERT_TRUE(manager && hero);
  auto* flash = hero->getComponent<HurtFlash>();
  auto* skin = hero->getComponent<engine::SkeletonRenderer>();
  auto* bar = eng().find("Canvas/Hud/Energy/Bar")->getComponent<engine::Image>();
  ASSERT_TRUE(flash && skin && bar);
  Controls::move = 0;  // he stands, so only these hurts reach him
  const engine::Color own = skin->color;
  const float full = bar->size().x;
  EXPECT_NEAR(full, Controls::yakit, 1e-3f);

  for (int hit = 1; hit <= 5; ++hit) {
    SCOPED_TRACE("hit " + std::to_string(hit));
    manager->HurtPlayer(1);
    EXPECT_EQ(framesOf("hurt").size(), static_cast<size_t>(hit));
    // Blinks while the flash lasts, then his own colours again.
    std::set<bool> looks;
    for (int f = 0; f < 30; ++f) {
      engine::runOneFrame(eng(), kFrame);
      looks.insert(skin->color == own);
    }
    EXPECT_EQ(looks, (std::set<bool>{false, true}));
    for (int f = 0; f < 40; ++f) engine::runOneFrame(eng(), kFrame);
    EXPECT_FALSE(flash->flashing());
    EXPECT_EQ(skin->color, own);
    EXPECT_NEAR(bar->size().x, Controls::yakit * (6 - hit) / 6.0f, 0.01f) << "a sixth of the bar per point of health";
  }
  EXPECT_TRUE(framesOf("death").empty());
  manager->HurtPlayer(1);
  engine::runOneFrame(eng(), kFrame);
  EXPECT_TRUE(shown("Canvas/GameOverPage"));
  EXPECT_EQ(framesOf("death").size(), 1u);
  EXPECT_EQ(eng().find("Canvas/GameOverPage/Panel/Message")->getComponent<engine::Text>()->text, "No health left");
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(eng()
                  .find("Canvas/GameOverPage/Panel/Hearts/Heart" + std::to_string(i))
                  ->getComponent<engine::Image>()
                  ->spriteName(),
              "ui_heart_empty");
}

}  // namespace
