/*
 * Shuttles a platform between two points, heading for startTransform first. SetDestination fixes a
 * unit direction for each leg, and the physics step moves along it until the end is near, then
 * picks the other point. Without a platform or destination it stands still.
 */
#include "actors/MovingPlatform.h"

#include "engine/core/engine.h"
#include "engine/physics/physics2d.h"

namespace {
engine::Registration<MovingPlatform> registration("MovingPlatform", [](auto& t) {
  t.field("platform", &MovingPlatform::platform)
      .field("startTransform", &MovingPlatform::startTransform)
      .field("endTransform", &MovingPlatform::endTransform)
      .field("platformSpeed", &MovingPlatform::platformSpeed);
});
}  // namespace

void MovingPlatform::onCreate() { SetDestination(startTransform.get()); }

void MovingPlatform::SetDestination(engine::Transform* dest) {
  destination = dest;
  if (dest && platform) direction = (dest->position() - platform->position()).normalized();
}

void MovingPlatform::onFixedUpdate() {
  if (!platform || !destination) return;
  const float dt = time().deltaTime;
  const engine::Vec3 here = platform->position();
  const engine::Vec3 next = here + direction * platformSpeed * dt;
  if (auto* body = platform->object().getComponent<engine::Body2D>())
    body->movePosition(next.xy());
  else
    platform->setPosition(next);  // a platform without a body is simply placed

  // The distance is measured from the position before this step. At speed 2 and a step of 0.02 s
  // the platform turns when less than 0.04 units away.
  if (engine::Vec3::distance(here, destination->position()) < platformSpeed * dt)
    SetDestination(destination.get() == startTransform.get() ? endTransform.get() : startTransform.get());
}
