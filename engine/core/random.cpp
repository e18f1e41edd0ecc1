/*
 * Draws from one shared generator with a fixed starting seed, so results depend on the seed and
 * the order of calls.
 */
#include "engine/core/random.h"

#include <random>

namespace engine {
namespace {
std::mt19937_64& gen() {
  static std::mt19937_64 g(0x5eed1234u);
  return g;
}
}  // namespace

void Random::seed(uint64_t s) { gen().seed(s); }

float Random::value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(gen()); }

float Random::range(float lo, float hi) {
  if (hi < lo) std::swap(lo, hi);
  return lo + (hi - lo) * value();
}

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  return std::uniform_int_distribution<int>(lo, hi - 1)(gen());
}

// Draws points in the enclosing cube until one falls in the ball, so the number of draws varies.
Vec3 Random::insideUnitSphere() {
  for (;;) {
    Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (p.dot(p) <= 1.0f) return p;
  }
}

}  // namespace engine
