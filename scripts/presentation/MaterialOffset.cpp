#include "presentation/MaterialOffset.h"

#include "engine/core/engine.h"

namespace {
engine::Registration<MaterialOffset> registration("MaterialOffset", [](auto& t) {
  t.field("mat", &MaterialOffset::mat).field("offset", &MaterialOffset::offset).field("speed", &MaterialOffset::speed);
});
}  // namespace

void MaterialOffset::onUpdate() {
  float dt = time().deltaTime;
  offset.x += speed.x * dt;
  offset.y += speed.y * dt;
  if (mat) mat->mainTextureOffset = offset;
  // The material shows this frame's value; the wrapped one goes out next frame.
  if (offset.x < -10 || offset.x > 10) offset.x = 0;
  if (offset.y < -10 || offset.y > 10) offset.y = 0;
}
