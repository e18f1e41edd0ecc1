#include "presentation/SmoothDamp.h"

#include <algorithm>

namespace presentation {

namespace {
constexpr float kMinSmoothTime = 0.0001f;

// The damping factor of one step: an approximation of exp(-omega * dt) that
// stays accurate for the step sizes a frame has.
float damping(float omega, float deltaTime) {
  float x = omega * deltaTime;
  return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}
}  // namespace

engine::Vec3 smoothDamp(engine::Vec3 current, engine::Vec3 goal, engine::Vec3& velocity, float smoothTime,
                        float deltaTime) {
  smoothTime = std::max(kMinSmoothTime, smoothTime);
  float omega = 2.0f / smoothTime;
  float e = damping(omega, deltaTime);
  engine::Vec3 change = current - goal;
  engine::Vec3 temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * e;
  engine::Vec3 result = goal + (change + temp) * e;
  // Landing beyond the goal would swing back and forth; stop on it instead.
  if ((goal - current).dot(result - goal) > 0.0f) {
    result = goal;
    velocity = {};
  }
  return result;
}

}  // namespace presentation
