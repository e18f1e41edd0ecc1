/*
 * Writes a body's sideways speed once per frame, and only when an arrow key is held or a walk flag
 * is set. Otherwise the body keeps the speed physics gave it, and the vertical speed is passed
 * through so falls go on.
 */
#include "heroes/patta/Controls6.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/physics/physics2d.h"

namespace {
engine::Registration<Controls6> registration("Controls6", [](auto& t) {
  t.field("rb", &Controls6::rb)
      .field("movespeed", &Controls6::movespeed)
      .field("moveright", &Controls6::moveright)
      .field("moveleft", &Controls6::moveleft);
});
}  // namespace

void Controls6::onCreate() { rb = getComponent<engine::Body2D>(); }

void Controls6::onUpdate() {
  if (!rb) return;
  auto* input = engine().subsystem<engine::Input>();
  // Each applicable step overwrites the last: the flags win over the keys.
  const float vy = rb->velocity().y;
  float vx = rb->velocity().x;
  bool set = false;
  auto walk = [&](float speed) {
    vx = speed;
    set = true;
  };
  if (input && input->keyHeld(engine::Key::Left)) walk(-movespeed);
  if (input && input->keyHeld(engine::Key::Right)) walk(movespeed);
  if (moveright) walk(movespeed);
  // With both flags set left wins: at a `movespeed` of 5, the 5 just stored becomes -5.
  if (moveleft) walk(-movespeed);
  if (set) rb->setVelocity({vx, vy});
}
