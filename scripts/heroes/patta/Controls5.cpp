/*
 * Moves the hero from request flags and keys, picks his animations, and runs his pause and
 * how-to-play pages. onFixedUpdate works out onGround and applies the frozen state of death;
 * onUpdate reads both and starts routines that end the strike and jump requests after a wait. The
 * animation flags remember what is already playing, so that a held request does not restart it
 * every frame. The death flag and skeleton handle are static and shared by the class, so onCreate
 * has to set them anew for each hero.
 */
#include "heroes/patta/Controls5.h"

#include <cmath>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics2d.h"
#include "services/AdvoraExample.h"

float Controls5::move = 1;
bool Controls5::isDead = false;
engine::Handle<engine::SkeletonAnimation> Controls5::skeletonAnimation;

namespace {

using A = PattaKit::Animations;

// The strike zone outlasts the strike request: 0.5 against 0.2, each counted from the start of its
// routine.
constexpr double kStrikeZone = 0.5;
constexpr double kAttackRequest = 0.2;
constexpr double kJumpRequest = 0.5;
// His pause and help pages resume at exactly 1; the end pages restore 1.09.
constexpr float kResumeTimeScale = 1.0f;

void show(const engine::Handle<engine::Object>& o, bool on) {
  if (o) o->setActive(on);
}

engine::Registration<Controls5> registration("Controls5", [](auto& t) {
  t.field("rb", &Controls5::rb)
      .field("movespeed", &Controls5::movespeed)
      .field("movespeedstop", &Controls5::movespeedstop)
      .field("attack", &Controls5::attack)
      .field("jumpheight", &Controls5::jumpheight)
      .field("moveright", &Controls5::moveright)
      .field("moveleft", &Controls5::moveleft)
      .field("jump", &Controls5::jump)
      .field("Attack1bool", &Controls5::Attack1bool)
      .field("stopplayer", &Controls5::stopplayer)
      .field("crystals", &Controls5::crystals)
      .field("groundCheck", &Controls5::groundCheck)
      .field("groundCheckRadius", &Controls5::groundCheckRadius)
      .field("whatIsGround", &Controls5::whatIsGround)
      .field("onGround", &Controls5::onGround)
      .field("respawnPosition", &Controls5::respawnPosition)
      .field("knockFromRight", &Controls5::knockFromRight)
      .field("knockbackForce", &Controls5::knockbackForce)
      .field("knockbackLength", &Controls5::knockbackLength)
      .field("howtoPageLoad", &Controls5::howtoPageLoad)
      .field("playBtn1", &Controls5::playBtn1)
      .field("PausePage", &Controls5::PausePage)
      .field("playPauseBtn1", &Controls5::playPauseBtn1)
      .field("howtopage", &Controls5::howtopage)
      .field("playerhit", &Controls5::playerhit)
      .field("Enmmyhit", &Controls5::Enmmyhit)
      .field("go", &Controls5::go)
      .field("theLevelManager", &Controls5::theLevelManager)
      .field("userDirection", &Controls5::userDirection)
      .field("attackBtn", &Controls5::attackBtn)
      .op("knockbackPlayer", &Controls5::knockbackPlayer)
      .op("FlipR", &Controls5::FlipR)
      .op("FlipL", &Controls5::FlipL)
      .op("GamePauseStop", &Controls5::GamePauseStop)
      .op("GamePausePlay", &Controls5::GamePausePlay)
      .op("GamePauseHome", &Controls5::GamePauseHome)
      .op("GamePauseRestart", &Controls5::GamePauseRestart)
      .op("howtoPageFun", &Controls5::howtoPageFun)
      .op("howtoPausePlay", &Controls5::howtoPausePlay)
      .validate([](Controls5& c, engine::BindContext& ctx) {
        // These are the names this code plays; a new animation should be added here too, so that
        // the check covers it.
        engine::requireAnimations(c, ctx, {A::stand, A::hit, A::attack, A::jump, A::run});
      });
  // The two hit reactions are static, so they are added by hand through lambdas that ignore the
  // component they receive.
  t.info.ops.push_back(
      {"PlayerHit1", engine::ArgKind::None, [](engine::Component&, const engine::OpArg&) { Controls5::PlayerHit1(); }});
  t.info.ops.push_back({"PlayerEndCr", engine::ArgKind::None,
                        [](engine::Component&, const engine::OpArg&) { Controls5::PlayerEndCr(); }});
});

}  // namespace

// Queues the looping stand after the hit, unlike PlayerEndCr, which leaves the hit as the last
// animation. Both set isDead even when there is no skeleton to animate.
void Controls5::PlayerHit1() {
  if (skeletonAnimation) {
    skeletonAnimation->state().setAnimation(0, A::hit, false);
    skeletonAnimation->state().addAnimation(0, A::stand, true, 0);
  }
  isDead = true;
}

void Controls5::PlayerEndCr() {
  if (skeletonAnimation) skeletonAnimation->state().setAnimation(0, A::hit, false);
  isDead = true;
}

void Controls5::play(const char* name, bool loop) {
  if (skeletonAnimation) skeletonAnimation->state().setAnimation(0, name, loop);
}

void Controls5::queue(const char* name, bool loop) {
  if (skeletonAnimation) skeletonAnimation->state().addAnimation(0, name, loop, 0);
}

// The follow-up always loops; an empty one leaves nothing queued.
void Controls5::playAnimation(const std::string& name, bool loop, const std::string& then) {
  if (!skeletonAnimation) return;
  skeletonAnimation->state().setAnimation(0, name, loop);
  if (!then.empty()) skeletonAnimation->state().addAnimation(0, then, true, 0);
}

void Controls5::knockbackPlayer() { knockbackCounter = knockbackLength; }

// Facing right is a negative x scale. Taking the absolute value first makes repeated calls
// harmless: 0.8 becomes -0.8 and stays -0.8, where a plain sign change would turn him back on the
// second call.
void Controls5::FlipR() {
  auto s = transform().localScale();
  s.x = -std::fabs(s.x);
  transform().setLocalScale(s);
}

void Controls5::FlipL() {
  auto s = transform().localScale();
  s.x = std::fabs(s.x);
  transform().setLocalScale(s);
}

void Controls5::onCreate() {
  rb = getComponent<engine::Body2D>();
  // Death switches the body's simulation off, and this is where it is switched on again; clearing
  // isDead alone would not do it.
  if (rb) rb->setSimulated(true);
  skeletonAnimation = getComponent<engine::SkeletonAnimation>();
  play(A::stand, true);
  // Tells onUpdate that the stand is already playing.
  _playanimidle = true;
  theLevelManager = engine().findObjectOfType<LevelManager4>();
  show(howtoPageLoad, false);
  _playAnimAttack = false;
  // Being static, the flag may still be true from an earlier hero, which would freeze this one at
  // once.
  isDead = false;
}

void Controls5::onFixedUpdate() {
  auto* physics = engine().subsystem<engine::Physics2D>();
  // With no check point or no physics he counts as off the ground, which rules out jumping and the
  // run animation.
  onGround = groundCheck && physics &&
             physics->overlapCircle(groundCheck->position().xy(), groundCheckRadius, whatIsGround) != nullptr;
  jumpSounds_.step(*this, onGround, time().deltaTime);
  // Repeated every fixed step, so a walk request made after death is cleared again.
  if (isDead) {
    for (auto& o : go) show(o, false);
    moveright = false;
    moveleft = false;
    if (rb) rb->setSimulated(false);
  } else {
    for (auto& o : go) show(o, true);
  }
}

void Controls5::onUpdate() {
  const float dt = time().deltaTime;

  // A dead warrior is frozen: no blow, no step, no jump, whatever is held.
  if (Attack1bool && !isDead) {
    // For the strike the two hit objects trade places; zoneEnd swaps them back.
    show(playerhit, true);
    show(Enmmyhit, false);
    startRoutine(zoneEnd(), "zoneEnd");
    startRoutine(attackEnd(), "attackEnd");
    // This block runs on every frame of the request, so the flag lets the animation start just
    // once. In the air the strike zone still opens, but the attack animation waits for the ground.
    if (onGround && !_playAnimAttack) {
      _playAnimAttack = true;
      play(A::attack, false);
    }
    queue(A::stand, true);
    _playanimidle = false;
    // A strike cancels walking; he moves again when a walk flag is set anew.
    moveright = false;
    moveleft = false;
    show(attackBtn, false);
  } else if (!Attack1bool && !isDead) {
    show(attackBtn, true);
  }
  if (isDead) return;

  if (auto* input = engine().subsystem<engine::Input>()) {
    // A velocity is already per second and takes no dt, while translate needs the distance for
    // this frame: speed 5 at dt 0.02 gives 0.1. The vertical part is kept so that a fall goes on.
    if (input->keyHeld(engine::Key::Left) && rb) rb->setVelocity({-movespeed, rb->velocity().y});
    if (input->keyHeld(engine::Key::Right)) transform().translate({movespeed * dt, 0, 0}, engine::Space::Self);
    if (input->keyHeld(engine::Key::Space) && onGround && rb) {
      rb->setVelocity({rb->velocity().x, jumpheight});
      jumpSounds_.jumped(*this);
    }
  }

  // The jump flag stays set until jumpEnd, and he may touch the ground for several frames
  // meanwhile. Those frames set the upward speed again, but jumpHeard_ keeps the sound to one per
  // request.
  if (!jump) jumpHeard_ = false;
  if (jump && onGround) {
    if (rb) rb->setVelocity({rb->velocity().x, jumpheight});
    if (!jumpHeard_) jumpSounds_.jumped(*this);
    jumpHeard_ = true;
    play(A::jump, false);
    queue(A::stand, true);
    _playanimidle = false;
    startRoutine(jumpEnd(), "jumpEnd");
  }

  // Strikes and jumps clear _playanimidle, so the stand is started afresh once no request is left.
  // Walking leaves it alone, because its own branches queue the stand on release.
  if (onGround && !Attack1bool && !jump && !moveleft && !moveright && !_playanimidle) {
    play(A::stand, true);
    _playanimidle = true;
  }

  if (moveright) {
    transform().translate({movespeed * dt, 0, 0}, engine::Space::Self);
    if (!_playanim) {
      // In the air _playanim stays false, so he turns at once and the run animation starts on the
      // first grounded frame.
      if (onGround) {
        play(A::run, true);
        _playanim = true;
      }
      FlipR();
    }
  } else if (_playanim) {
    queue(A::stand, true);
    _playanim = false;
  }

  // Mirrors the right side with its own flag. If both directions are set, the two steps cancel
  // out.
  if (moveleft) {
    transform().translate({-movespeed * dt, 0, 0}, engine::Space::Self);
    if (!_playanim1) {
      if (onGround) {
        play(A::run, true);
        _playanim1 = true;
      }
      FlipL();
    }
  } else if (_playanim1) {
    queue(A::stand, true);
    _playanim1 = false;
  }
}

engine::Routine Controls5::zoneEnd() {
  co_await engine::wait(kStrikeZone);
  show(Enmmyhit, true);
  show(playerhit, false);
}

// Clearing the request brings the attack button back on the next update and lets another strike
// play its animation.
engine::Routine Controls5::attackEnd() {
  co_await engine::wait(kAttackRequest);
  Attack1bool = false;
  _playAnimAttack = false;
}

engine::Routine Controls5::jumpEnd() {
  co_await engine::wait(kJumpRequest);
  // The jump animation replaced the run, so both run flags are cleared; a walk still held then
  // starts the run again on the ground.
  _playanim = false;
  jump = false;
  _playanim1 = false;
}

// Touching an enemy plays the hit but does not set isDead; the kill plane hands over to the level
// manager.
void Controls5::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (contact.compareTag("Enemy")) play(A::hit, false);
  if (contact.compareTag("KillPlane") && theLevelManager) theLevelManager->Respawn();
}

// Keeps a waiting routine from changing flags or hit objects once he is disabled.
void Controls5::onDisable() { stopAllRoutines(); }

// The banner is requested with the pause page, so resume, home and restart each remove it.
void Controls5::GamePauseStop() {
  AdvoraExample::RequestBanner();
  engine().setTimeScale(0);
  show(PausePage, true);
  show(playBtn1, true);
  show(playPauseBtn1, false);
}

void Controls5::GamePausePlay() {
  AdvoraExample::RemoveBanner();
  engine().setTimeScale(kResumeTimeScale);
  show(PausePage, false);
  show(playBtn1, false);
  show(playPauseBtn1, true);
}

void Controls5::GamePauseHome() {
  AdvoraExample::RemoveBanner();
  engine().setTimeScale(kResumeTimeScale);
  engine().loadScene("World");
}

void Controls5::GamePauseRestart() {
  AdvoraExample::RemoveBanner();
  engine().setTimeScale(kResumeTimeScale);
  engine().loadScene(engine().activeScene().buildIndex());
}

// The how-to page freezes the game without a banner and leaves the pause buttons as they are.
void Controls5::howtoPageFun() {
  show(howtopage, true);
  engine().setTimeScale(0);
}

void Controls5::howtoPausePlay() {
  engine().setTimeScale(kResumeTimeScale);
  show(howtopage, false);
}
