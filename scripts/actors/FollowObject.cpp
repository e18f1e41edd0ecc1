/*
 * Moves straight towards the target each frame and lands exactly on it once within kMaxStep.
 */
#include "actors/FollowObject.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"

namespace {

constexpr float kMaxStep = 1.0f;

engine::Registration<FollowObject> registration("FollowObject", [](auto& t) { t.field("targ", &FollowObject::targ); });

}  // namespace

void FollowObject::onUpdate() {
  if (!targ) return;
  const engine::Vec2 here = transform().position().xy();
  const engine::Vec2 goal = targ->position().xy();
  const engine::Vec2 gap = goal - here;
  const float distance = gap.length();
  // A gap of (3, 4) has length 5 and gives a step of (0.6, 0.8). A zero gap takes the first
  // branch, avoiding division by zero.
  const engine::Vec2 next = distance <= kMaxStep ? goal : here + gap * (kMaxStep / distance);
  transform().setPosition({next.x, next.y, 0});
}
