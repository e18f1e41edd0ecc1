// The game's random numbers: one seeded generator, so a headless run repeats.
#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class Random {
public:
  static void seed(uint64_t s);
  // Uniform in [0, 1].
  static float value();
  // Uniform float in [lo, hi] (either order).
  static float range(float lo, float hi);
  // Uniform integer in [lo, hi). The caller must not ask for an empty range;
  // an empty range gives lo.
  static int range(int lo, int hi);
  static Vec3 insideUnitSphere();
};

}  // namespace engine
