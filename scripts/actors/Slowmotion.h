// Slow-motion zones and the slow-motion switch.
//
// A zone slows the game when the hero's object enters it and counts down its
// ticks, one per scaled second, before putting the normal speed back. The
// three zones are one class template over a member table: how many ticks and
// how slow.
#pragma once

#include "actors/Pickup.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

struct SlowmotionShort {
  static constexpr const char* name = "Slowmotion";
  static constexpr float duration = 3;
  static constexpr float timeScale = 0.3f;
};
struct SlowmotionBrief {
  static constexpr const char* name = "SlowmotionM";
  static constexpr float duration = 1;
  static constexpr float timeScale = 0.3f;
};
struct SlowmotionLong {
  static constexpr const char* name = "Slowmotionlong";
  static constexpr float duration = 100;
  static constexpr float timeScale = 0.4f;
};

template <class Member>
class SlowmotionOf : public engine::Component {
public:
  engine::Handle<engine::AudioSource> smotionsound;

  void onTriggerEnter2D(const engine::Contact2D& contact) override;
  // The repeating tick, called by its name.
  void SpeedManager();

  float ticksLeft() const { return powerUpDuration; }

private:
  float powerUpDuration = Member::duration;
  float slowMotionTimeScale = Member::timeScale;
  float defaultTimeScale = 1.09f;
};

using Slowmotion = SlowmotionOf<SlowmotionShort>;
using SlowmotionM = SlowmotionOf<SlowmotionBrief>;
using Slowmotionlong = SlowmotionOf<SlowmotionLong>;
extern template class SlowmotionOf<SlowmotionShort>;
extern template class SlowmotionOf<SlowmotionBrief>;
extern template class SlowmotionOf<SlowmotionLong>;

// Met by an object tagged "slowmotion": a slow-down switch acts only from a
// time scale of exactly 1, a back-to-normal switch from any other.
class SlowMotionScript : public engine::Component {
public:
  static constexpr float slowTimeScale = 0.3f;

  engine::Handle<engine::AudioSource> FlueSound;
  bool slowMotionEnabled = false;

  void onTriggerEnter2D(const engine::Contact2D& contact) override;
};
