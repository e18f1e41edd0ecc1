/*
 * Runs the defender frame by frame: onUpdate draws and lowers the static bar value yakit, applies
 * movement and knockback, and turns the three attack flags into calls of strike. A strike shows
 * its hit zones and hides its button at once, and coroutines reverse that after 0.9 s. Goal4 reads
 * yakit to decide the win, so the bar is state shared between the two classes. The static skeleton
 * handle serves the static reactions, which do nothing until onCreate has filled it.
 */
#include "heroes/defender/Controls3.h"

#include <algorithm>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics2d.h"
#include "engine/ui/image.h"
#include "services/AdvoraExample.h"

float Controls3::move = 1;
float Controls3::yakit = 500;
engine::Handle<engine::SkeletonAnimation> Controls3::skeletonAnimation;

namespace {

using A = DefenderKit::Animations;

// Serves as the starting value and as the bar's full width. At 0.1 a frame it lasts about 5000
// frames, or some 83 seconds at 60 frames a second.
constexpr float kFullBar = 500;
// The bar drains by a fixed step each frame of play, not by the clock.
constexpr float kDrainPerFrame = 0.1f;
constexpr float kBarHeight = 20.9f;
constexpr engine::Color kBarColor{1, 0.92f, 0.016f, 1};
// Shared by the hit zones and the strike buttons, so a button comes back just as its zone goes
// away.
constexpr double kStrikeSeconds = 0.9;
constexpr double kPowerEvery = 10;
// His help page resumes at exactly 1; the end pages restore the normal 1.09.
constexpr float kResumeTimeScale = 1.0f;
constexpr float kKnockbackLift = 2;

void show(const engine::Handle<engine::Object>& o, bool on) {
  if (o) o->setActive(on);
}

engine::Registration<Controls3> registration("Controls3", [](auto& t) {
  t.field("rb", &Controls3::rb)
      .field("movespeed", &Controls3::movespeed)
      .field("movespeedstop", &Controls3::movespeedstop)
      .field("jumpheight", &Controls3::jumpheight)
      .field("moveright", &Controls3::moveright)
      .field("moveleft", &Controls3::moveleft)
      .field("playerdown", &Controls3::playerdown)
      .field("playerDownBol", &Controls3::playerDownBol)
      .field("Attack1bool", &Controls3::Attack1bool)
      .field("Attack1boo2", &Controls3::Attack1boo2)
      .field("Attack3bool", &Controls3::Attack3bool)
      .field("BlockBool", &Controls3::BlockBool)
      .field("DuckBool", &Controls3::DuckBool)
      .field("crystals", &Controls3::crystals)
      .field("groundCheck", &Controls3::groundCheck)
      .field("groundCheckRadius", &Controls3::groundCheckRadius)
      .field("whatIsGround", &Controls3::whatIsGround)
      .field("respawnPosition", &Controls3::respawnPosition)
      .field("knockFromRight", &Controls3::knockFromRight)
      .field("knockbackForce", &Controls3::knockbackForce)
      .field("knockbackLength", &Controls3::knockbackLength)
      .field("howtoPageLoad", &Controls3::howtoPageLoad)
      .field("yakıtresmi", &Controls3::yakıtresmi)
      .field("playerhit", &Controls3::playerhit)
      .field("Enmmyhit", &Controls3::Enmmyhit)
      .field("playerhitR", &Controls3::playerhitR)
      .field("playerhitL", &Controls3::playerhitL)
      .field("powerHit", &Controls3::powerHit)
      .field("playerhit2", &Controls3::playerhit2)
      .field("jump", &Controls3::jump)
      .field("theLevelManager", &Controls3::theLevelManager)
      .field("userDirection", &Controls3::userDirection)
      .field("dualstrikePower", &Controls3::dualstrikePower)
      .field("actionbtn1", &Controls3::actionbtn1)
      .field("actionbtn2", &Controls3::actionbtn2)
      .field("playBtn1", &Controls3::playBtn1)
      .field("PausePage", &Controls3::PausePage)
      .field("playPauseBtn1", &Controls3::playPauseBtn1)
      .op("GamePauseStop", &Controls3::GamePauseStop)
      .op("GamePausePlay", &Controls3::GamePausePlay)
      .op("GamePauseHome", &Controls3::GamePauseHome)
      .op("GamePauseRestart", &Controls3::GamePauseRestart)
      .op("knockbackPlayer", &Controls3::knockbackPlayer)
      .op("howtoPageFun", &Controls3::howtoPageFun)
      .op("howtoPausePlay", &Controls3::howtoPausePlay)
      .validate([](Controls3& c, engine::BindContext& ctx) {
        // These are the names this class plays by itself; an animation added to the code belongs
        // in this list too.
        engine::requireAnimations(c, ctx, {A::idle, A::hit, A::fall, A::strike1, A::strike2, A::power});
      });
  t.info.ops.push_back({"PlayerHitDervho", engine::ArgKind::None,
                        [](engine::Component&, const engine::OpArg&) { Controls3::PlayerHitDervho(); }});
  t.info.ops.push_back({"dervoPlayerEndCr", engine::ArgKind::None,
                        [](engine::Component&, const engine::OpArg&) { Controls3::dervoPlayerEndCr(); }});
});

// Plays a pose once on track 0 and queues the looping idle behind it, so he does not stay in the
// last frame of the pose.
void setThenIdle(const char* name) {
  if (!Controls3::skeletonAnimation) return;
  Controls3::skeletonAnimation->state().setAnimation(0, name, false);
  Controls3::skeletonAnimation->state().addAnimation(0, A::idle, true, 0);
}

}  // namespace

void Controls3::PlayerHitDervho() { setThenIdle(A::hit); }

void Controls3::dervoPlayerEndCr() { setThenIdle(A::fall); }

// The follow-up always loops, whatever loop says about the first animation; an empty name queues
// nothing.
void Controls3::playAnimation(const std::string& name, bool loop, const std::string& then) {
  if (!skeletonAnimation) return;
  skeletonAnimation->state().setAnimation(0, name, loop);
  if (!then.empty()) skeletonAnimation->state().addAnimation(0, then, true, 0);
}

// Only arms the counter; onUpdate applies the push while it runs down. A second call restarts the
// full length and does not add to it.
void Controls3::knockbackPlayer() { knockbackCounter = knockbackLength; }

// The hit zones and the power button start hidden, and the power timer first shows that button
// after 10 seconds.
void Controls3::onCreate() {
  show(dualstrikePower, false);
  startRoutine(powerTimer(), "powerTimer");
  show(playerhitR, false);
  show(playerhitL, false);
  show(powerHit, false);
  rb = getComponent<engine::Body2D>();
  skeletonAnimation = getComponent<engine::SkeletonAnimation>();
  theLevelManager = engine().findObjectOfType<LevelManager3>();
  show(howtoPageLoad, false);
  if (skeletonAnimation) skeletonAnimation->state().setAnimation(0, A::idle, true);
  // The static value survives a scene load. If it stayed at 0 or less from the last stand, Goal4
  // would count the new one as won.
  yakit = kFullBar;
}

// Refreshes the ground state that the jump key and the landing callback test. Without a ground
// check or physics he counts as airborne.
void Controls3::onFixedUpdate() {
  auto* physics = engine().subsystem<engine::Physics2D>();
  onGround = groundCheck && physics &&
             physics->overlapCircle(groundCheck->position().xy(), groundCheckRadius, whatIsGround) != nullptr;
}

void Controls3::onUpdate() {
  // The value itself is the width in the bar's units. It goes on falling below 0 until the win
  // page stops the game, so the width is held at 0.
  if (yakıtresmi) {
    yakıtresmi->setColor(kBarColor);
    yakıtresmi->setSize({std::max(yakit, 0.0f), kBarHeight});
  }
  // Only a running game drains the bar: waiting under a page wins nothing.
  if (engine().timeScale() > 0) yakit -= kDrainPerFrame;

  const float dt = time().deltaTime;
  // The push goes against the side he faces, read from the sign of his x scale: facing right
  // throws him left. It is set again each frame, so a length of 0.2 at 0.02 s a frame holds it for
  // about ten frames.
  if (knockbackCounter > 0) {
    knockbackCounter -= dt;
    float vx = transform().localScale().x > 0 ? -knockbackForce : knockbackForce;
    if (rb) rb->setVelocity({vx, kKnockbackLift});
  }

  transform().translate({0, movespeed * dt, 0}, engine::Space::Self);

  if (auto* input = engine().subsystem<engine::Input>()) {
    // This runs after the knockback and replaces its sideways velocity while keeping the vertical
    // one.
    if (input->keyHeld(engine::Key::Left) && rb) rb->setVelocity({-movespeed, rb->velocity().y});
    if (input->keyHeld(engine::Key::Right)) transform().translate({movespeed * dt, 0, 0}, engine::Space::Self);
    if (input->keyHeld(engine::Key::Space) && onGround && rb) rb->setVelocity({rb->velocity().x, jumpheight});
  }

  // Each flag is cleared once served, so one press gives one strike. Flags set in the same frame
  // are served in this order: with Attack1bool and Attack1boo2 both set, both zones open, but the
  // animation of strike 2 is the one left playing.
  if (Attack1bool) {
    strike(actionbtn1, true, false, A::strike1, true);
    Attack1bool = false;
  }
  if (Attack1boo2) {
    strike(actionbtn2, false, true, A::strike2, true);
    Attack1boo2 = false;
  }
  if (Attack3bool) {
    strike(dualstrikePower, true, true, A::power, false);
    Attack3bool = false;
  }
}

// Both coroutines wait before touching anything, so starting them ahead of the show calls does not
// change the result. The power strike passes false for buttonReturns because powerTimer, not this
// strike, brings its button back.
void Controls3::strike(engine::Handle<engine::Object>& button, bool right, bool left, const char* animation,
                       bool buttonReturns) {
  startRoutine(zoneEnd(right, left), "zoneEnd");
  if (buttonReturns) startRoutine(buttonReturn(button), "buttonReturn");
  show(button, false);
  // A stored 0 means that sound is on.
  if (prefs().getInt("SoundBoolean") == 0)
    if (auto* source = getComponent<engine::AudioSource>()) source->play();
  if (right) show(playerhitR, true);
  if (left) show(playerhitL, true);
  show(playerhit2, false);
  setThenIdle(animation);
}

// The two flags are copied into the coroutine, so it closes the zones its own strike opened. It
// also shows playerhit2 again, which strike hid.
engine::Routine Controls3::zoneEnd(bool right, bool left) {
  co_await engine::wait(kStrikeSeconds);
  if (right) show(playerhitR, false);
  if (left) show(playerhitL, false);
  show(playerhit2, true);
}

// The handle is taken by value, so the suspended coroutine keeps its own copy and not a reference
// held by the caller.
engine::Routine Controls3::buttonReturn(engine::Handle<engine::Object> button) {
  co_await engine::wait(kStrikeSeconds);
  show(button, true);
}

// Counts from creation, not from the last use: a power strike at 19 seconds gets its button back
// at 20, one at 21 seconds waits until 30. The loop has no end of its own and runs until onDisable
// stops it.
engine::Routine Controls3::powerTimer() {
  for (;;) {
    co_await engine::wait(kPowerEvery);
    show(dualstrikePower, true);
  }
}

void Controls3::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (contact.compareTag("KillPlane") && theLevelManager) theLevelManager->Respawn();
}

// Idle is queued, not set, so a swing in progress plays out before he settles.
void Controls3::onCollisionEnter2D(const engine::Contact2D& contact) {
  if (contact.compareTag("Ground") && onGround && skeletonAnimation)
    skeletonAnimation->state().addAnimation(0, A::idle, true, 0);
}

// Ends the endless power timer along with any pending zone or button return.
void Controls3::onDisable() { stopAllRoutines(); }

// A time scale of 0 also stops the bar, since onUpdate drains it only while the scale is above 0.
void Controls3::howtoPageFun() {
  show(howtoPageLoad, true);
  engine().setTimeScale(0);
}

void Controls3::howtoPausePlay() {
  engine().setTimeScale(kResumeTimeScale);
  show(howtoPageLoad, false);
}

// GamePausePlay mirrors these steps one by one, so a change to what is shown or stopped here needs
// its reverse there.
void Controls3::GamePauseStop() {
  AdvoraExample::RequestBanner();
  engine().setTimeScale(0);
  show(PausePage, true);
  show(playBtn1, true);
  show(playPauseBtn1, false);
}

void Controls3::GamePausePlay() {
  AdvoraExample::RemoveBanner();
  engine().setTimeScale(kResumeTimeScale);
  show(PausePage, false);
  show(playBtn1, false);
  show(playPauseBtn1, true);
}

// The scale is restored before the load so that the next scene does not begin stopped.
void Controls3::GamePauseHome() {
  AdvoraExample::RemoveBanner();
  engine().setTimeScale(kResumeTimeScale);
  engine().loadScene("World");
}

void Controls3::GamePauseRestart() {
  AdvoraExample::RemoveBanner();
  engine().setTimeScale(kResumeTimeScale);
  engine().loadScene(engine().activeScene().buildIndex());
}
