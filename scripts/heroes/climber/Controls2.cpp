#include "heroes/climber/Controls2.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics2d.h"

float Controls2::move = 1;
engine::Handle<engine::SkeletonAnimation> Controls2::skeletonAnimation;

namespace {

using Anim = ClimberKit::Animations;

constexpr float kResumeTimeScale = 1.0f;
// The lift of a knock-back, whatever the force.
constexpr float kKnockbackLift = 2;

engine::Registration<Controls2> registration("Controls2", [](auto& t) {
  t.field("rb", &Controls2::rb)
      .field("movespeed", &Controls2::movespeed)
      .field("movespeedstop", &Controls2::movespeedstop)
      .field("jumpheight", &Controls2::jumpheight)
      .field("moverightPelmo", &Controls2::moverightPelmo)
      .field("moveleftPelmar", &Controls2::moveleftPelmar)
      .field("stopplayer", &Controls2::stopplayer)
      .field("crystals", &Controls2::crystals)
      .field("groundCheck", &Controls2::groundCheck)
      .field("groundCheckRadius", &Controls2::groundCheckRadius)
      .field("whatIsGround", &Controls2::whatIsGround)
      .field("respawnPosition", &Controls2::respawnPosition)
      .field("knockFromRight", &Controls2::knockFromRight)
      .field("knockbackForce", &Controls2::knockbackForce)
      .field("knockbackLength", &Controls2::knockbackLength)
      .field("howtoPageLoad", &Controls2::howtoPageLoad)
      .field("theLevelManager", &Controls2::theLevelManager)
      .field("userDirection", &Controls2::userDirection)
      .op("knockbackPlayer", &Controls2::knockbackPlayer)
      .op("howtoPageFun", &Controls2::howtoPageFun)
      .op("howtoPausePlay", &Controls2::howtoPausePlay)
      .validate([](Controls2& c, engine::BindContext& ctx) {
        engine::requireAnimations(c, ctx, {Anim::climb, Anim::leap, Anim::hit, Anim::fall, Anim::win});
      });
  auto staticOp = [&t](const char* name, void (*fn)()) {
    t.info.ops.push_back({name, engine::ArgKind::None, [fn](engine::Component&, const engine::OpArg&) { fn(); }});
  };
  staticOp("PelmagPlayerHit1", &Controls2::PelmagPlayerHit1);
  staticOp("PelmagPlayerEndCr", &Controls2::PelmagPlayerEndCr);
  staticOp("PelmagPlayerWin", &Controls2::PelmagPlayerWin);
});

void setAnim(const std::string& name, bool loop) {
  if (Controls2::skeletonAnimation) Controls2::skeletonAnimation->state().setAnimation(0, name, loop);
}
void queueAnim(const std::string& name, bool loop) {
  if (Controls2::skeletonAnimation) Controls2::skeletonAnimation->state().addAnimation(0, name, loop, 0);
}
// `once`, then back to the climb.
void playThenClimb(const char* once) {
  setAnim(once, false);
  queueAnim(Anim::climb, true);
}

}  // namespace

Controls2::Controls2() : userDirection{0, 1, 0} {}

void Controls2::PelmagPlayerHit1() { playThenClimb(Anim::hit); }
void Controls2::PelmagPlayerEndCr() { playThenClimb(Anim::fall); }
void Controls2::PelmagPlayerWin() { playThenClimb(Anim::win); }

void Controls2::playAnimation(const std::string& name, bool loop, const std::string& then) {
  setAnim(name, loop);
  if (!then.empty()) queueAnim(then, true);
}

void Controls2::knockbackPlayer() { knockbackCounter = knockbackLength; }

bool Controls2::pauseForFocusLoss() {
  if (!howtoPageLoad) return false;
  howtoPageFun();
  return true;
}

void Controls2::howtoPageFun() {
  if (howtoPageLoad) howtoPageLoad->setActive(true);
  engine().setTimeScale(0);
}

void Controls2::howtoPausePlay() {
  engine().setTimeScale(kResumeTimeScale);
  if (howtoPageLoad) howtoPageLoad->setActive(false);
}

void Controls2::onCreate() {
  rb = getComponent<engine::Body2D>();
  skeletonAnimation = getComponent<engine::SkeletonAnimation>();
  move = 1;
  setAnim(Anim::climb, true);
  theLevelManager = engine().findObjectOfType<LevelManager2>();
  if (howtoPageLoad) howtoPageLoad->setActive(false);
}

void Controls2::onFixedUpdate() {
  auto* physics = engine().subsystem<engine::Physics2D>();
  onGround = groundCheck && physics &&
             physics->overlapCircle(groundCheck->position().xy(), groundCheckRadius, whatIsGround) != nullptr;
  jumpSounds_.step(*this, onGround, time().deltaTime);
}

void Controls2::onUpdate() {
  const float dt = time().deltaTime;
  if (knockbackCounter > 0) {
    knockbackCounter -= dt;
    // Thrown back against the way he faces.
    const float vx = transform().localScale().x > 0 ? -knockbackForce : knockbackForce;
    if (rb) rb->setVelocity({vx, kKnockbackLift});
  }

  const float step = movespeed * dt;
  transform().translate({0, step, 0});

  if (auto* input = engine().subsystem<engine::Input>()) {
    // Aside through the named axis, so a rebound key or the pad steers him too;
    // content without that axis keeps the bare arrow keys.
    const float aside = input->hasAxis("Horizontal")
                            ? input->axisRaw("Horizontal")
                            : float(input->keyHeld(engine::Key::Right)) - float(input->keyHeld(engine::Key::Left));
    if (aside < 0 && rb) rb->setVelocity({-movespeed, rb->velocity().y});
    if (aside > 0) transform().translate({step, 0, 0});
    if (input->keyHeld(engine::Key::Space) && onGround && rb) {
      rb->setVelocity({rb->velocity().x, jumpheight});
      jumpSounds_.jumped(*this);
    }
  }

  if (moverightPelmo) {
    transform().translate({step, 0, 0});
    if (!_playanim) {
      setAnim(Anim::leap, true);
      _playanim = true;
    }
  } else if (_playanim) {
    // The climb comes back at once, not after the leap's cycle.
    setAnim(Anim::climb, true);
    _playanim = false;
  }

  if (moveleftPelmar) {
    transform().translate({-step, 0, 0});
    if (!_playanim1) {
      setAnim(Anim::leap, true);
      _playanim1 = true;
    }
  } else if (_playanim1) {
    setAnim(Anim::climb, true);
    _playanim1 = false;
  }
}

void Controls2::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (contact.compareTag("KillPlane") && theLevelManager) theLevelManager->Respawn();
}

void Controls2::onCollisionEnter2D(const engine::Contact2D& contact) {
  if (contact.compareTag("Ground") && onGround) queueAnim(Anim::climb, true);
}
