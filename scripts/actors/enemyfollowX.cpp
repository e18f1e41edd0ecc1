#include "actors/enemyfollowX.h"

#include "engine/core/engine.h"

namespace {
engine::Registration<enemyfollowX> registration("enemyfollowX", [](auto& t) {
  t.field("Character", &enemyfollowX::Character).field("speed", &enemyfollowX::speed);
});
}  // namespace

void enemyfollowX::onUpdate() {
  if (engine().timeScale() < 1 || !Character) return;
  // Only the sideways part of the unit vector: the step shrinks as the
  // character is further above or below.
  directionOfCharacter = (Character->position() - transform().position()).normalized();
  directionOfCharacter.y = 0;
  directionOfCharacter.z = 0;
  transform().translate(directionOfCharacter * speed, engine::Space::World);
}
