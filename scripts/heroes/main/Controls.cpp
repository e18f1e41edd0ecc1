/*
 * Drives the main hero: onFixedUpdate sets his velocity and ground state, onUpdate draws the
 * energy bar and serves the request flags, and the contact callbacks play his reactions. A request
 * such as jump or Attack1bool is handled once in onUpdate and cleared there, while DuckBool is
 * held and acts only when it changes. Strikes and button locks end in coroutines that reverse what
 * the handler showed or hid. The energy, the speed factor and the skeleton handle are static, and
 * onStart sets them up anew for the level.
 */
#include "heroes/main/Controls.h"

#include <algorithm>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/per_engine.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/image.h"
#include "heroes/main/BulletController.h"
#include "heroes/main/CameraShake.h"
#include "presentation/SoundBank.h"
#include "progress/ProgressKeys.h"
#include "progress/SceneNames.h"
#include "services/AdvoraExample.h"

float Controls::move = 1;
const engine::PerEngine kControlsMoveReset(Controls::move);
float Controls::yakit = 265;
const engine::PerEngine kControlsYakitReset(Controls::yakit);
engine::Handle<engine::SkeletonAnimation> Controls::skeletonAnimation;
const engine::PerEngine kControlsSkeletonAnimationReset(Controls::skeletonAnimation);

namespace {

// Every animation the hero plays; the content check finds them on his skeleton.
constexpr const char* kRun = MainKit::Animations::run;
constexpr const char* kHit = MainKit::Animations::hit;
constexpr const char* kJump = MainKit::Animations::jump;
constexpr const char* kSword = MainKit::Animations::sword;
constexpr const char* kRanged = MainKit::Animations::ranged;
constexpr const char* kBlock = MainKit::Animations::block;
constexpr const char* kDuck = MainKit::Animations::duck;

// The hero's normal speed is set by the game-over and win pages; his own pause
// and how-to pages resume at exactly 1.
constexpr float kResumeTimeScale = 1.0f;

// Seconds a button stays hidden after a press, and a strike object shown.
constexpr double kButtonLock = 0.6;
// Matches the button lock, so the sword button returns as the strike ends.
constexpr double kSwordStrike = 0.6;
constexpr double kRangedStrike = 1.8;

constexpr float kEnergyBarHeight = 30.9f;
// Scaled seconds off the ground before touching down again sounds as a landing
// (a real jump or fall, not a bump over a seam in the ground).
constexpr float kLandingAfter = 0.25f;

void show(const engine::Handle<engine::Object>& o, bool on) {
  if (o) o->setActive(on);
}

engine::Registration<Controls> registration("Controls", [](auto& t) {
  t.field("rb", &Controls::rb)
      .field("movespeed", &Controls::movespeed)
      .field("jumpheight", &Controls::jumpheight)
      .field("moveright", &Controls::moveright)
      .field("moveleft", &Controls::moveleft)
      .field("playerdown", &Controls::playerdown)
      .field("playerDownBol", &Controls::playerDownBol)
      .field("Attack1bool", &Controls::Attack1bool)
      .field("Attack1boo2", &Controls::Attack1boo2)
      .field("BlockBool", &Controls::BlockBool)
      .field("DuckBool", &Controls::DuckBool)
      .field("CamaraShek", &Controls::CamaraShek)
      .field("v1", &Controls::v1)
      .field("theLevelManager", &Controls::theLevelManager)
      .field("knockbackCount", &Controls::knockbackCount)
      .field("knockFromRight", &Controls::knockFromRight)
      .field("knockbackForce", &Controls::knockbackForce)
      .field("knockbackLength", &Controls::knockbackLength)
      .field("respawnPosition", &Controls::respawnPosition)
      .field("jump", &Controls::jump)
      .field("crystals", &Controls::crystals)
      .field("groundCheck", &Controls::groundCheck)
      .field("groundCheckRadius", &Controls::groundCheckRadius)
      .field("whatIsGround", &Controls::whatIsGround)
      .field("onGround", &Controls::onGround)
      .field("yakıtresmi", &Controls::yakıtresmi)
      .field("playPauseBtn1", &Controls::playPauseBtn1)
      .field("playBtn1", &Controls::playBtn1)
      .field("PausePage", &Controls::PausePage)
      .field("howto", &Controls::howto)
      .field("howtopage", &Controls::howtopage)
      .field("trail", &Controls::trail)
      .field("playerhit", &Controls::playerhit)
      .field("Enmmyhit", &Controls::Enmmyhit)
      .field("playerhit2", &Controls::playerhit2)
      .field("bulletcountstag", &Controls::bulletcountstag)
      .field("bulletButton", &Controls::bulletButton)
      .field("hitoverPlayer", &Controls::hitoverPlayer)
      .field("attack_btn1", &Controls::attack_btn1)
      .field("attack_btn2", &Controls::attack_btn2)
      .field("jump_btn", &Controls::jump_btn)
      .op("knockbackPlayer", &Controls::knockbackPlayer)
      .op("setMove", &Controls::setMove)
      .op("GamePauseStop", &Controls::GamePauseStop)
      .op("GamePausePlay", &Controls::GamePausePlay)
      .op("GamePauseHome", &Controls::GamePauseHome)
      .op("GamePauseRestart", &Controls::GamePauseRestart)
      .op("howtoPageFun", &Controls::howtoPageFun)
      .op("howtoPausePlay", &Controls::howtoPausePlay)
      .routine("Jumpingfun", &Controls::Jumpingfun)
      .routine("Attack1fun", &Controls::Attack1fun)
      .routine("Example1", &Controls::Example1)
      .routine("Example2", &Controls::Example2)
      .validate([](Controls& c, engine::BindContext& ctx) {
        // Holds the same names as the constants above; a new constant has to be added here to be
        // checked as well.
        engine::requireAnimations(c, ctx, {kRun, kHit, kJump, kSword, kRanged, kBlock, kDuck});
      });
  t.info.ops.push_back({"PlayerHit", engine::ArgKind::None, [](engine::Component&, const engine::OpArg&) { Controls::PlayerHit(); }});
});

}  // namespace

Controls::Controls() : gameState("Raje Run"), gameStateDown("Raje Duck") {}

// Static, so it can be called without a hero at hand; before onStart has filled the skeleton
// handle it does nothing.
void Controls::PlayerHit() {
  if (!skeletonAnimation) return;
  skeletonAnimation->state().setAnimation(0, kHit, false);
  skeletonAnimation->state().addAnimation(0, kRun, true, 0);
}

void Controls::setAnimation(const std::string& name, bool loop) {
  if (skeletonAnimation) skeletonAnimation->state().setAnimation(0, name, loop);
}

void Controls::queueAnimation(const std::string& name, bool loop) {
  if (skeletonAnimation) skeletonAnimation->state().addAnimation(0, name, loop, 0);
}

void Controls::playAnimation(const std::string& name, bool loop, const std::string& then) {
  setAnimation(name, loop);
  if (!then.empty()) queueAnimation(then, true);
}

// A stored value other than 0 means that sound is off.
void Controls::playStrikeSound() {
  if (prefs().getInt(ProgressKeys::sound) != 0) return;
  if (auto* source = getComponent<engine::AudioSource>()) source->play();
}

// Only arms the counter; onFixedUpdate applies the throw while it runs down. Another call restarts
// the full length.
void Controls::knockbackPlayer() { knockbackCounter = knockbackLength; }

// The factor multiplies movespeed in onFixedUpdate: 0 holds him in place, 1 gives the full running
// speed.
void Controls::setMove() { move = 1; }

void Controls::onCreate() { time().targetFrameRate = 60; }

void Controls::onStart() {
  // Relies on BulletController::onCreate having loaded the stored count already; otherwise the
  // button would be judged by an old value.
  if (BulletController::bulletCount < 1) show(bulletButton, false);
  theLevelManager = engine().findObjectOfType<LevelManager>();
  if (trail) {
    trail->sortingLayerName = "Character";
    trail->sortingOrder = 5;
  }
  rb = getComponent<engine::Body2D>();
  skeletonAnimation = getComponent<engine::SkeletonAnimation>();
  // Both values are static and keep what the last level left in them, so a new level has to reset
  // them.
  move = 1;
  yakit = 265;
  show(playPauseBtn1, true);
  show(PausePage, false);
  show(playBtn1, false);
  show(howtopage, false);
}

void Controls::onFixedUpdate() {
  bool knockedBack = false;
  if (knockbackCounter > 0) {
    knockbackCounter -= time().deltaTime;
    // Thrown back against the way he faces, with a small hop.
    float vx = transform().localScale().x > 0 ? -knockbackForce : knockbackForce;
    // The throw sets the velocity outright, and knockedBack keeps the running speed below from
    // overwriting it in the same step.
    if (rb) rb->setVelocity({vx, 2});
    knockedBack = true;
  }

  auto* physics = engine().subsystem<engine::Physics2D>();
  // The old state is kept before the new test so that the step of touching down can be told apart
  // from standing.
  bool wasOnGround = onGround;
  onGround = groundCheck && physics &&
             physics->overlapCircle(groundCheck->position().xy(), groundCheckRadius, whatIsGround) != nullptr;
  if (!onGround) {
    airTime_ += time().deltaTime;
  } else {
    // The air time has to be read before it is reset. A gap of 0.1 s stays silent, while a fall of
    // 0.4 s sounds as a landing.
    if (!wasOnGround && airTime_ >= kLandingAfter) SoundBank::play(*this, SoundCue::land);
    airTime_ = 0;
  }

  // The running speed is set again each step, and the vertical velocity is kept so that jumps and
  // falls go on undisturbed.
  if (!knockedBack && rb) rb->setVelocity({move * movespeed, rb->velocity().y});
}

void Controls::onUpdate() {
  if (yakıtresmi) {
    // The bar is his strength: the energy, shortened by every point of health
    // lost, so each hit visibly takes a piece of it.
    float shown = yakit;
    // The test keeps a maximum of 0 out of the division, and the cast makes the ratio fractional.
    // With energy 265 and 2 of 4 health, the bar shows 132.5.
    if (theLevelManager && theLevelManager->maxHealth > 0)
      shown *= std::clamp(static_cast<float>(theLevelManager->HealthCount) / theLevelManager->maxHealth, 0.0f, 1.0f);
    // The colour follows the shown width, not the energy alone: energy 150 with 1 of 4 health
    // shows 37.5 and turns red.
    yakıtresmi->setColor(shown > 50 ? engine::Color::green() : engine::Color::red());
    yakıtresmi->setSize({shown, kEnergyBarHeight});
  }

  // A request made in the air is used up too and still locks the button, so he does not jump by
  // himself on landing.
  if (jump) {
    if (onGround) {
      if (rb) rb->setVelocity({rb->velocity().x, jumpheight});
      setAnimation(kJump, false);
      SoundBank::play(*this, SoundCue::jump);
    }
    startRoutine(Jumpingfun(), "Jumpingfun");
    show(jump_btn, false);
    jump = false;
  }

  // Shows playerhit and hides Enmmyhit for the length of the strike; Example1 swaps them back. In
  // the air the strike works the same, but his current animation is left alone.
  if (Attack1bool) {
    show(playerhit, true);
    show(Enmmyhit, false);
    startRoutine(Example1(), "Example1");
    show(attack_btn1, false);
    startRoutine(Attack1fun(), "Attack1fun");
    playStrikeSound();
    if (onGround) {
      setAnimation(kSword, false);
      queueAnimation(kRun, true);
    }
    Attack1bool = false;
  }

  if (Attack1boo2) {
    // The button goes as soon as the last bullet is spent: from 1 the count drops to 0 and the
    // button is hidden in the same frame. BulletController stores the new count.
    BulletController::bulletCount -= 1;
    if (BulletController::bulletCount <= 0) show(bulletButton, false);
    show(playerhit2, true);
    show(Enmmyhit, false);
    // Unlike the sword, this strike starts no button lock, and its objects stay swapped for 1.8 s.
    startRoutine(Example2(), "Example2");
    playStrikeSound();
    if (onGround) {
      setAnimation(kRanged, false);
      queueAnimation(kRun, true);
    }
    Attack1boo2 = false;
  }

  if (BlockBool) {
    SoundBank::play(*this, SoundCue::block);
    if (onGround) {
      setAnimation(kBlock, false);
      queueAnimation(kRun, true);
    }
    BlockBool = false;
  }

  // _playanim records that the duck has begun, so the loop starts once while the flag is held.
  // Both objects are hidden even when he ducks in the air, where only the animation is skipped.
  if (DuckBool && !_playanim) {
    if (onGround) setAnimation(kDuck, true);
    _playanim = true;
    show(Enmmyhit, false);
    show(hitoverPlayer, false);
  } else if (!DuckBool && _playanim) {
    // Queued behind the duck loop, so the run follows when the current duck cycle ends.
    queueAnimation(kRun, true);
    _playanim = false;
    show(Enmmyhit, true);
    show(hitoverPlayer, true);
  }
}

void Controls::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (contact.compareTag("Enemy")) {
    if (CamaraShek) {
      if (auto* cam = engine::Camera::main(engine()))
        if (auto* shake = cam->getComponent<CameraShake>()) shake->Shake();
    }
    // Cleared on the first enemy contact, so later contacts do not shake the camera unless the
    // flag is set again.
    CamaraShek = false;
    if (onGround) {
      setAnimation(kHit, false);
      queueAnimation(kRun, true);
    } else {
      // In the air the hit pose is skipped and the looping run is set directly, so nothing needs
      // queueing.
      setAnimation(kRun, true);
    }
    yakit -= 0.1f;
  } else if (contact.compareTag("PlayerEnmmyhit")) {
    setAnimation(kHit, false);
    queueAnimation(kRun, true);
  }

  if (contact.compareTag("KillPlane") && theLevelManager) theLevelManager->Respawn();
}

void Controls::onCollisionEnter2D(const engine::Contact2D& contact) {
  // Relies on the ground state of the last physics step: a touch on ground away from his ground
  // check, such as a side wall, leaves the animation as it is.
  if (!contact.compareTag("Ground") || !onGround) return;
  sliding = false;
  setAnimation(kRun, true);
}

// Pending button returns and strike ends are dropped here and do not run later.
void Controls::onDisable() { stopAllRoutines(); }

// Returns whether the pause was made; a hero without a pause page leaves the game running and
// reports false.
bool Controls::pauseForFocusLoss() {
  if (!PausePage) return false;
  GamePauseStop();
  return true;
}

// GamePausePlay reverses these steps one by one, so the two have to be changed together.
void Controls::GamePauseStop() {
  AdvoraExample::RequestBanner(engine());
  engine().setTimeScale(0);
  show(PausePage, true);
  show(playBtn1, true);
  show(playPauseBtn1, false);
}

void Controls::GamePausePlay() {
  AdvoraExample::RemoveBanner();
  engine().setTimeScale(kResumeTimeScale);
  show(PausePage, false);
  show(playBtn1, false);
  show(playPauseBtn1, true);
}

// Time is set running again before the load so that the next scene does not begin stopped.
void Controls::GamePauseHome() {
  AdvoraExample::RemoveBanner();
  engine().setTimeScale(kResumeTimeScale);
  engine().loadScene(SceneNames::worldMap);
}

void Controls::GamePauseRestart() {
  AdvoraExample::RemoveBanner();
  engine().setTimeScale(kResumeTimeScale);
  engine().loadScene(engine().activeScene().buildIndex());
}

// Stops time like the pause page does, but leaves the banner and the pause buttons untouched.
void Controls::howtoPageFun() {
  show(howtopage, true);
  engine().setTimeScale(0);
}

void Controls::howtoPausePlay() {
  engine().setTimeScale(kResumeTimeScale);
  show(howtopage, false);
}

// Started by onUpdate for a jump request whether or not he left the ground, so the button comes
// back in both cases.
engine::Routine Controls::Jumpingfun() {
  co_await engine::wait(kButtonLock);
  show(jump_btn, true);
}

engine::Routine Controls::Attack1fun() {
  co_await engine::wait(kButtonLock);
  show(attack_btn1, true);
}

// Reverses the swap made when the sword strike began.
engine::Routine Controls::Example1() {
  co_await engine::wait(kSwordStrike);
  show(Enmmyhit, true);
  show(playerhit, false);
}

// The same swap for the ranged strike, with playerhit2 in place of playerhit.
engine::Routine Controls::Example2() {
  co_await engine::wait(kRangedStrike);
  show(Enmmyhit, true);
  show(playerhit2, false);
}
