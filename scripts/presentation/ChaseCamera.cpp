#include "presentation/ChaseCamera.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace {
engine::Registration<ChaseCamera> registration("ChaseCamera", [](auto& t) { t.field("speed", &ChaseCamera::speed); });
}  // namespace

void ChaseCamera::onUpdate() {
  // The smoothed frame time keeps the scroll even when single frames stutter.
  transform().translate({speed * time().smoothDeltaTime, 0, 0}, engine::Space::World);
}
