// The heroes of the other kits are heard jumping and landing through their
// scene's sound bank: one jump sound for each takeoff however long the jump is
// held or asked for, one for a jump from the air, and one landing each time
// he comes down. Their hurts make them blink like the sword hero, and the
// levels' on-screen buttons are heard clicking.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <type_traits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/render/skeleton_renderer.h"
#include "engine/ui/button.h"
#include "heroes/climber/Controls2.h"
#include "heroes/crawler/Controls1.h"
#include "heroes/patta/Controls5.h"
#include "heroes/runner/RunnerHeroes.h"
#include "presentation/HurtFlash.h"
#include "progress/ProgressKeys.h"

namespace {

namespace fs = std::filesystem;
using Recorder = engine::RecordingAudioBackend;

const fs::path kContent = fs::path(GAME_SOURCE_DIR) / "content";
// The fixed step handed to every frame here, so frame counts read as time: 30 frames are half a
// second.
constexpr float kFrame = 1.0f / 60.0f;

// Each hero type tells its footing by a different member, so the test is chosen at compile time
// and the branches for other types are discarded; a plain if would not compile. A scene without
// the hero counts as not standing, which makes a wait for the ground run out instead of crashing.
template <class Hero>
bool standing(engine::Engine& e) {
  Hero* hero = e.findObjectOfType<Hero>();
  if (!hero) return false;
  if constexpr (std::is_same_v<Hero, Controls5>) return hero->onGround;
  else if constexpr (std::is_same_v<Hero, playerS>) return hero->isGrounded();
  else return hero->grounded();
}

// One way of jumping in one level. When ask is set it replaces the first press of Space, and
// spaceFrames is then not read unless jumpsEach is above 1.
struct KitCase {
  const char* name;
  const char* scene;
  std::function<bool(engine::Engine&)> grounded;
  int spaceFrames;  // frames Space is held for the one jump
  // Asks for the jump otherwise than by Space, when set.
  std::function<void(engine::Engine&)> ask = nullptr;
  size_t jumpsEach = 1;  // a second press in the air jumps again
};
// googletest finds this by argument lookup and prints the scene name for a failing case instead of
// the raw bytes of the struct.
void PrintTo(const KitCase& c, std::ostream* os) { *os << c.scene; }

class KitJumpSounds : public ::testing::TestWithParam<KitCase> {
protected:
  KitJumpSounds() {
    engine::Log::clear();
    engine::Log::setEcho(false);
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{kContent, true, false});
    // The recorder goes in before a scene is loaded, so sounds started during loading are counted
    // too. The engine owns it; recorder_ only borrows and is valid as long as eng_ lives.
    recorder_ = &engine::Audio::of(*eng_)->useBackend(std::make_unique<Recorder>());
  }
  ~KitJumpSounds() override {
    // The engine goes first, while the echo is still off, so that what it logs on shutting down
    // stays quiet as well.
    eng_.reset();
    engine::Log::setEcho(true);
  }

  engine::Engine& eng() { return *eng_; }
  engine::Input& input() { return *eng().subsystem<engine::Input>(); }
  // Counts from the start of the test and is not reset between jumps, which is why the
  // expectations below grow with the round number.
  size_t heard(const std::string& clip) const { return recorder_->startsOf(clip).size(); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine::runOneFrame(eng(), kFrame);
  }
  // Runs until `grounded` is `want` (at most `limit` frames); false if never.
  bool until(bool want, int limit = 300) {
    // The state is checked before each frame, so no frame runs if it already holds. The check
    // after the loop covers the state left by the last frame.
    for (int i = 0; i < limit; ++i) {
      if (GetParam().grounded(eng()) == want) return true;
      engine::runOneFrame(eng(), kFrame);
    }
    return GetParam().grounded(eng()) == want;
  }
  // Loads the level and lets the hero come to stand.
  void standReady() {
    ASSERT_TRUE(eng().loadScene(GetParam().scene));
    ASSERT_TRUE(until(true)) << "the hero comes to stand";
    // Five more frames and a second check make sure that he rests on the ground rather than
    // touching it for one frame, and give a wrong landing sound time to show.
    frames(5);
    ASSERT_TRUE(GetParam().grounded(eng()));
    ASSERT_EQ(heard("land"), 0u) << "coming to stand at the start is not a landing";
    ASSERT_EQ(heard("jump"), 0u);
  }
  void holdSpace(int n) {
    input().pressKey(engine::Key::Space);
    frames(n);
    // The frame after the release lets the game see the key up, so the next call counts as a new
    // press.
    input().releaseKey(engine::Key::Space);
    frames(1);
  }

  std::unique_ptr<engine::Engine> eng_;
  Recorder* recorder_ = nullptr;
};

TEST_P(KitJumpSounds, EachJumpIsHeardOnceAndItsLandingOnce) {
  standReady();
  // A failed ASSERT inside standReady leaves only that helper, so the test has to stop itself
  // here.
  if (HasFatalFailure()) return;
  const KitCase& c = GetParam();
  const size_t rounds = c.jumpsEach > 1 ? 1 : 2;  // the double jump carries him far: once before the first obstacle
  for (size_t jump = 1; jump <= rounds; ++jump) {
    SCOPED_TRACE("jump " + std::to_string(jump));
    // Asking runs no frame by itself; the wait below runs the first ones. Holding Space has
    // already run spaceFrames + 1 frames by then.
    if (c.ask) c.ask(eng());
    else holdSpace(c.spaceFrames);
    ASSERT_TRUE(until(false)) << "he leaves the ground";
    if (c.jumpsEach > 1) {
      frames(40);  // coming down again
      holdSpace(c.spaceFrames);
    }
    // In the second round of a single jump case this expects 2 jumps and 1 landing so far; in the
    // one round of the double jump, 2 jumps and no landing.
    EXPECT_EQ(heard("jump"), jump * c.jumpsEach);
    EXPECT_EQ(heard("land"), jump - 1) << "no landing while in the air";
    ASSERT_TRUE(until(true)) << "he comes down";
    frames(c.ask ? 40 : 5);  // past the request's window
    // Checked again after the landing, because a request or held key that outlived the first jump
    // would show up as one more takeoff.
    EXPECT_EQ(heard("jump"), jump * c.jumpsEach);
    EXPECT_EQ(heard("land"), jump);
    EXPECT_GT(recorder_->startsOf("land").back().frame, recorder_->startsOf("jump").back().frame);
  }
}

// Cases are named by their own name, since both levels appear twice and googletest needs unique
// names.
INSTANTIATE_TEST_SUITE_P(
    Kits, KitJumpSounds,
    ::testing::Values(KitCase{"PattaSpaceHeld", "Level5Final", standing<Controls5>, 8},
                      KitCase{"PattaButton", "Level5Final", standing<Controls5>, 0,
                              [](engine::Engine& e) { e.findObjectOfType<Controls5>()->jump = true; }},
                      KitCase{"Runner", "Level17Final", standing<playerS>, 1},
                      KitCase{"RunnerTwiceInTheAir", "Level17Final", standing<playerS>, 1, nullptr, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A hurt through the level's manager: heard, and the hero blinks for a moment
// and then shows his own colours again.
template <class Hero>
bool hurtAndWatch(engine::Engine& e, const std::function<void(int)>& frames, std::set<bool>& looks,
                  bool& stillFlashing) {
  // False means a part needed for the check is absent, and then looks and stillFlashing are left
  // untouched.
  Hero* hero = e.findObjectOfType<Hero>();
  if (!hero || !hero->theLevelManager) return false;
  auto* flash = hero->template getComponent<HurtFlash>();
  auto* skin = hero->template getComponent<engine::SkeletonRenderer>();
  if (!flash || !skin) return false;
  // Read before the hurt, as the later comparisons need the colour he has when not blinking.
  const engine::Color own = skin->color;
  hero->theLevelManager->HurtPlayer(1);
  for (int f = 0; f < 30; ++f) {
    frames(1);
    // The set keeps which answers occurred, not how often: false for a frame in another colour,
    // true for one in his own.
    looks.insert(skin->color == own);
  }
  // With the 30 frames above this makes 70, a little over a second, by which the blinking must be
  // over.
  frames(40);
  // Both must have ended: the flash's own state and the colour on the skin.
  stillFlashing = flash->flashing() || !(skin->color == own);
  return true;
}

// A plain function pointer is enough, as each case stores one instance of hurtAndWatch, which
// captures nothing.
struct HurtCase {
  const char* scene;
  bool (*hurt)(engine::Engine&, const std::function<void(int)>&, std::set<bool>&, bool&);
};
void PrintTo(const HurtCase& c, std::ostream* os) { *os << c.scene; }

class KitHurtFlash : public ::testing::TestWithParam<HurtCase> {};

TEST_P(KitHurtFlash, AHurtIsHeardAndTheHeroBlinks) {
  engine::Log::clear();
  engine::Log::setEcho(false);
  auto eng = std::make_unique<engine::Engine>(engine::EngineOptions{kContent, true, false});
  auto& recorder = engine::Audio::of(*eng)->useBackend(std::make_unique<Recorder>());
  ASSERT_TRUE(eng->loadScene(GetParam().scene));
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) engine::runOneFrame(*eng, kFrame);
  };
  frames(3);
  std::set<bool> looks;
  // Starts as true so that the check below passes only if hurtAndWatch has cleared it.
  bool stillFlashing = true;
  ASSERT_TRUE(GetParam().hurt(*eng, frames, looks, stillFlashing)) << "the hero, his flash, skin and manager";
  EXPECT_EQ(recorder.startsOf("hurt").size(), 1u);
  // Only true would mean that he never changed colour, only false that his own never came back
  // between blinks.
  EXPECT_EQ(looks, (std::set<bool>{false, true})) << "blinks between the hurt colour and his own";
  EXPECT_FALSE(stillFlashing);
  eng.reset();
  engine::Log::setEcho(true);
}

INSTANTIATE_TEST_SUITE_P(Kits, KitHurtFlash,
                         ::testing::Values(HurtCase{"Level9Final", hurtAndWatch<Controls1>},
                                           HurtCase{"Level13Final", hurtAndWatch<Controls2>}),
                         [](const auto& info) { return std::string(info.param.scene); });

// The HUD's page buttons click when clicked, and stay silent with the sound
// switch off.
struct ClickCase {
  const char* scene;
  const char* button;
};
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.scene << " " << c.button; }

class HudClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(HudClicks, AClickIsHeardOnceUnlessTheSoundIsOff) {
  // The counter is also the stored setting: 0 leaves the sound on, 1 turns it off. Each pass
  // builds a new engine and recorder, so the counts start at zero.
  for (int off = 0; off <= 1; ++off) {
    SCOPED_TRACE(off ? "sound off" : "sound on");
    engine::Log::clear();
    engine::Log::setEcho(false);
    auto eng = std::make_unique<engine::Engine>(engine::EngineOptions{kContent, true, false});
    auto& recorder = engine::Audio::of(*eng)->useBackend(std::make_unique<Recorder>());
    // Set before the scene loads, so that objects reading the switch as they start already find
    // it.
    eng->prefs().setInt(ProgressKeys::sound, off);
    ASSERT_TRUE(eng->loadScene(GetParam().scene));
    for (int i = 0; i < 3; ++i) engine::runOneFrame(*eng, kFrame);
    engine::Object* o = eng->find(GetParam().button);
    ASSERT_NE(o, nullptr);
    auto* button = o->getComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(recorder.startsOf("click").empty());
    button->pointerDown();
    engine::runOneFrame(*eng, kFrame);
    EXPECT_TRUE(recorder.startsOf("click").empty()) << "a press is not yet a click";
    button->pointerUp(true);
    engine::runOneFrame(*eng, kFrame);
    EXPECT_EQ(recorder.startsOf("click").size(), off ? 0u : 1u);
    eng.reset();
    engine::Log::setEcho(true);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, HudClicks,
                         ::testing::Values(ClickCase{"Level1.1", "Canvas/Hud/PauseButton"},
                                           ClickCase{"Level1.1", "Canvas/Hud/HelpButton"},
                                           ClickCase{"Level5Final", "Canvas/Hud/PauseButton"},
                                           ClickCase{"Level25Final", "Canvas/Hud/HelpButton"}),
                         [](const auto& info) {
                           std::string n = std::string(info.param.scene) + "_" + info.param.button;
                           // Test names may hold only letters, digits and underscores, so Level1.1
                           // with Canvas/Hud/PauseButton becomes Level1_1_Canvas_Hud_PauseButton.
                           // The cast keeps isalnum defined for negative char values.
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
