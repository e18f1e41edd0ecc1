/*
 * Moves the climber each update and keeps his animation in step with the buttons. The skeleton
 * handle is static and filled in onCreate, so the static reactions can play on it without a hero
 * instance; with two climbers, the one created last would receive them. Reactions and button leaps
 * share track 0, so the latest one set replaces what was playing.
 */
#include "heroes/climber/Controls2.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/core/engine.h"
#include "engine/physics/physics2d.h"

float Controls2::move = 1;
engine::Handle<engine::SkeletonAnimation> Controls2::skeletonAnimation;

namespace {

using Anim = ClimberKit::Animations;

// The lift of a knock-back, whatever the force.
constexpr float kKnockbackLift = 2;

engine::Registration<Controls2> registration("Controls2", [](auto& t) {
  // The base class registers the common fields and takes this hero's own names for the two button
  // flags.
  CreepHero::describeFields(t, "moverightPelmo", &Controls2::moverightPelmo, "moveleftPelmar",
                            &Controls2::moveleftPelmar)
      .field("theLevelManager", &Controls2::theLevelManager)
      .field("userDirection", &Controls2::userDirection)
      .op("knockbackPlayer", &Controls2::knockbackPlayer)
      .op("howtoPageFun", &Controls2::howtoPageFun)
      .op("howtoPausePlay", &Controls2::howtoPausePlay)
      .validate([](Controls2& c, engine::BindContext& ctx) {
        // Checks the names against the skeleton at binding; a name added to the kit's Animations
        // must be added here too.
        engine::requireAnimations(c, ctx, {Anim::climb, Anim::leap, Anim::hit, Anim::fall, Anim::win});
      });
  auto staticOp = [&t](const char* name, void (*fn)()) {
    // These functions take no component, so each is wrapped in a callback that ignores the
    // component and the argument.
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
  // A delay of 0 starts the queued animation when the one before it ends, or ends its current
  // cycle if it loops.
  if (Controls2::skeletonAnimation) Controls2::skeletonAnimation->state().addAnimation(0, name, loop, 0);
}
// `once`, then back to the climb.
void playThenClimb(const char* once) {
  setAnim(once, false);
  queueAnim(Anim::climb, true);
}

}  // namespace

// His knock-back throws him clear of the trap for a moment.
Controls2::Controls2() {
  // These belong to the base class, so they are assigned here and cannot go in the initializer
  // list.
  knockbackForce = 3;
  knockbackLength = 0.3f;
}

void Controls2::PelmagPlayerHit1() { playThenClimb(Anim::hit); }
void Controls2::PelmagPlayerEndCr() { playThenClimb(Anim::fall); }
void Controls2::PelmagPlayerWin() { playThenClimb(Anim::win); }

void Controls2::playAnimation(const std::string& name, bool loop, const std::string& then) {
  setAnim(name, loop);
  // With no follow-up given, nothing is queued and `name` stays the last entry on the track.
  if (!then.empty()) queueAnim(then, true);
}

void Controls2::onCreate() {
  rb = getComponent<engine::Body2D>();
  skeletonAnimation = getComponent<engine::SkeletonAnimation>();
  move = 1;
  setAnim(Anim::climb, true);
  theLevelManager = engine().findObjectOfType<LevelManager2>();
  if (howtoPageLoad) howtoPageLoad->setActive(false);
}

void Controls2::onUpdate() {
  const float dt = time().deltaTime;
  if (knockbackCounter > 0) {
    knockbackCounter -= dt;
    // Thrown back against the way he faces.
    const float vx = transform().localScale().x > 0 ? -knockbackForce : knockbackForce;
    // Facing right with a force of 3, he gets the velocity (-3, 2); it is set again on each update
    // until the counter runs out.
    if (rb) rb->setVelocity({vx, kKnockbackLift});
  }

  // Scaling by the frame time keeps his speed the same at any frame rate: at a movespeed of 5 and
  // a frame of 0.02 s, he climbs 0.1.
  const float step = movespeed * dt;
  transform().translate({0, step, 0});

  steerAndJump(step);

  if (moverightPelmo) {
    transform().translate({step, 0, 0});
    // The leap is set only when the press begins; setting it on every update would restart it and
    // hold it on its first frame.
    if (!_playanim) {
      setAnim(Anim::leap, true);
      _playanim = true;
    }
  } else if (_playanim) {
    // The climb comes back at once, not after the leap's cycle.
    setAnim(Anim::climb, true);
    _playanim = false;
  }

  // The left button has its own flag. With both held, the two sideways steps cancel out and he
  // only climbs.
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
  // A fall ends the level whatever health is left; further contacts during the kit's delay are
  // ignored by the manager.
  if (contact.compareTag("KillPlane") && theLevelManager) theLevelManager->Respawn();
}

void Controls2::onCollisionEnter2D(const engine::Contact2D& contact) {
  // Queued and not set, so the animation now playing can finish first.
  if (contact.compareTag("Ground") && onGround) queueAnim(Anim::climb, true);
}
