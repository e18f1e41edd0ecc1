/*
 * Copies one object's position onto another each frame, and does nothing while either handle is
 * unset.
 */
#include "presentation/Kemaer.h"

#include "engine/core/registry.h"

namespace {
engine::Registration<Kemaer> registration("Kemaer", [](auto& t) {
  t.field("hedef", &Kemaer::hedef).field("kamera", &Kemaer::kamera);
});
}  // namespace

void Kemaer::onUpdate() {
  if (!hedef || !kamera) return;
  kamera->transform().setPosition(hedef->position());
}
