/*
 * Registers the patrol and runs it each frame: the world x decides the turn, then the step goes
 * along the object's own axis.
 */
#include "actors/ObjectMove.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace {
engine::Registration<ObjectMove> registration("ObjectMove", [](auto& t) {
  t.field("amounttomovex", &ObjectMove::amounttomovex).field("speed", &ObjectMove::speed);
});
}  // namespace

void ObjectMove::onCreate() {
  currentposx = transform().position().x;
  facing = 0;
}

void ObjectMove::onUpdate() {
  const float x = transform().position().x;
  // From a start of 10 with an amount of 4, it turns just past 10 and again just below 6.
  if (facing == 1 && x < currentposx - amounttomovex) facing = 0;
  if (facing == 0 && x > currentposx) facing = 1;
  const float step = speed * time().deltaTime;
  transform().translate({facing == 1 ? -step : step, 0, 0}, engine::Space::Self);
}
