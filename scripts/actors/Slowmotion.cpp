/*
 * Changes the engine-wide time scale in two ways. A zone lowers it on contact with the Player tag
 * and lets the repeating SpeedManager count down and restore it. A switch sets it once, on contact
 * with an object tagged slowmotion, and keeps no countdown, so its change lasts until something
 * else sets the scale.
 */
#include "actors/Slowmotion.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace {

constexpr float kTickSeconds = 1;

template <class Member>
engine::Registration<SlowmotionOf<Member>> registerSlowmotion() {
  using S = SlowmotionOf<Member>;
  return engine::Registration<S>(
      Member::name, [](auto& t) { t.field("smotionsound", &S::smotionsound).op("SpeedManager", &S::SpeedManager); });
}

engine::Registration<Slowmotion> shortRegistration = registerSlowmotion<SlowmotionShort>();
engine::Registration<SlowmotionM> briefRegistration = registerSlowmotion<SlowmotionBrief>();
engine::Registration<Slowmotionlong> longRegistration = registerSlowmotion<SlowmotionLong>();

engine::Registration<SlowMotionScript> switchRegistration("SlowMotionScript", [](auto& t) {
  t.field("FlueSound", &SlowMotionScript::FlueSound).field("slowMotionEnabled", &SlowMotionScript::slowMotionEnabled);
});

}  // namespace

template <class Member>
void SlowmotionOf<Member>::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.compareTag("Player")) return;
  engine().setTimeScale(slowMotionTimeScale);
  invokeRepeating("SpeedManager", 0, kTickSeconds);
  pickup::playSound(*this, smotionsound);
}

// The call that finds the counter at zero is the one that ends the effect. With a duration of 3,
// calls at 0, 1 and 2 seconds leave 2, 1 and 0, and the call at 3 restores the speed; at a scale
// of 0.3 that is about ten real seconds.
template <class Member>
void SlowmotionOf<Member>::SpeedManager() {
  if (powerUpDuration > 0) {
    powerUpDuration -= 1;
    return;
  }
  // Ends every tick series this zone has going, a second entry's too.
  cancelInvoke("SpeedManager");
  // The scale found on entry is not remembered; the zone ends at 1.09 whatever it was.
  engine().setTimeScale(defaultTimeScale);
  // Refilled so that the zone can be entered again with its full count.
  powerUpDuration = Member::duration;
  pickup::stopSound(*this, smotionsound);
}

template class SlowmotionOf<SlowmotionShort>;
template class SlowmotionOf<SlowmotionBrief>;
template class SlowmotionOf<SlowmotionLong>;

void SlowMotionScript::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.compareTag("slowmotion")) return;
  const float scale = engine().timeScale();
  // Exact comparisons on purpose: 1 is the pause pages' resume speed, which a
  // slow-down switch acts from; the normal 1.09 is not.
  if (slowMotionEnabled) {
    if (scale != 1.0f) return;
    engine().setTimeScale(slowTimeScale);
  } else {
    // Any other scale is brought to 1, the normal 1.09 included.
    if (scale == 1.0f) return;
    engine().setTimeScale(1.0f);
  }
  pickup::playSound(*this, FlueSound);
}
