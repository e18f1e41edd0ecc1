/*
 * Moves the crawler along his up axis by movespeed each second, adds a sideways step while a
 * request flag is set, and picks the crawl animation to match. The skeleton handle is static so
 * that PlayerHit1 and PlayerEndCr can run without an instance; onCreate has to fill it, and until
 * then they do nothing. The flags _playanim and _playanim1 remember which sideways crawl is
 * playing, so onUpdate starts it once per press and not once per frame.
 */
#include "heroes/crawler/Controls1.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/core/engine.h"
#include "engine/physics/physics2d.h"

float Controls1::move = 1;
engine::Handle<engine::SkeletonAnimation> Controls1::skeletonAnimation;

namespace {

using Anim = CrawlerKit::Animations;

engine::Registration<Controls1> registration("Controls1", [](auto& t) {
  CreepHero::describeFields(t, "moveright", &Controls1::moveright, "moveleft", &Controls1::moveleft)
      .field("theLevelManager", &Controls1::theLevelManager)
      .field("userDirection", &Controls1::userDirection)
      .op("knockbackPlayer", &Controls1::knockbackPlayer)
      .op("howtoPageFun", &Controls1::howtoPageFun)
      .op("howtoPausePlay", &Controls1::howtoPausePlay)
      .validate([](Controls1& c, engine::BindContext& ctx) {
        engine::requireAnimations(c, ctx, {Anim::crawl, Anim::right, Anim::left, Anim::hit, Anim::dead});
      });
  // The static reactions take no instance, so they are added as ops by hand, with lambdas that
  // ignore the component and the argument.
  t.info.ops.push_back(
      {"PlayerHit1", engine::ArgKind::None, [](engine::Component&, const engine::OpArg&) { Controls1::PlayerHit1(); }});
  t.info.ops.push_back({"PlayerEndCr", engine::ArgKind::None,
                        [](engine::Component&, const engine::OpArg&) { Controls1::PlayerEndCr(); }});
});

void setAnim(const std::string& name, bool loop) {
  if (Controls1::skeletonAnimation) Controls1::skeletonAnimation->state().setAnimation(0, name, loop);
}
void queueAnim(const std::string& name, bool loop) {
  if (Controls1::skeletonAnimation) Controls1::skeletonAnimation->state().addAnimation(0, name, loop, 0);
}

}  // namespace

void Controls1::PlayerHit1() {
  setAnim(Anim::hit, false);
  queueAnim(Anim::crawl, true);
}

void Controls1::PlayerEndCr() { setAnim(Anim::dead, false); }

void Controls1::playAnimation(const std::string& name, bool loop, const std::string& then) {
  setAnim(name, loop);
  if (!then.empty()) queueAnim(then, true);
}

void Controls1::onCreate() {
  rb = getComponent<engine::Body2D>();
  skeletonAnimation = getComponent<engine::SkeletonAnimation>();
  // Being static, move outlives the scene: a 0 left by the last level's goal has to be set back
  // here.
  move = 1;
  setAnim(Anim::crawl, true);
  theLevelManager = engine().findObjectOfType<LevelManager1>();
  if (howtoPageLoad) howtoPageLoad->setActive(false);
}

void Controls1::onUpdate() {
  const float step = movespeed * time().deltaTime;
  transform().translate({0, step, 0});

  steerAndJump(step);

  if (moveright) {
    transform().translate({step, 0, 0});
    if (!_playanim) {
      setAnim(Anim::right, true);
      _playanim = true;
    }
  } else if (_playanim) {
    // Back to the straight crawl once the sideways cycle ends.
    queueAnim(Anim::crawl, true);
    _playanim = false;
  }

  // With both flags set, the step to the left cancels the one to the right.
  if (moveleft) {
    transform().translate({-step, 0, 0});
    if (!_playanim1) {
      setAnim(Anim::left, true);
      _playanim1 = true;
    }
  } else if (_playanim1) {
    queueAnim(Anim::crawl, true);
    _playanim1 = false;
  }
}

void Controls1::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (contact.compareTag("Enemy")) {
    setAnim(Anim::hit, false);
  } else if (contact.compareTag("KillPlane")) {
    if (theLevelManager) theLevelManager->Respawn();
  }
}
