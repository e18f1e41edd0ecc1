#include "presentation/CameraShakenew.h"

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"

namespace {
engine::Registration<CameraShakenew> registration("CameraShakenew", [](auto& t) {
  t.field("Shaking", &CameraShakenew::Shaking).op("DoShake", &CameraShakenew::DoShake);
});
}  // namespace

void CameraShakenew::onCreate() { Shaking = false; }

void CameraShakenew::DoShake() {
  OriginalRot = transform().rotation();
  ShakeDecay = 0.01f;
  ShakeIntensity = 0.11f;
  Shaking = true;
}

void CameraShakenew::onUpdate() {
  if (ShakeIntensity > 0) {
    float r1 = engine::Random::range(-ShakeIntensity, ShakeIntensity);
    float r2 = engine::Random::range(-ShakeIntensity, ShakeIntensity);
    float r3 = engine::Random::range(-ShakeIntensity, ShakeIntensity);
    float r4 = engine::Random::range(-ShakeIntensity, ShakeIntensity);
    // Only x and y wobble; the z and w draws are still made so that the
    // random sequence does not depend on which parts are used.
    transform().setRotation({OriginalRot.x + 0.1f * r1, OriginalRot.y + 0.1f * r2, OriginalRot.z + 0.0f * r3,
                             OriginalRot.w + 0.0f * r4});
    ShakeIntensity -= ShakeDecay;
  } else if (Shaking) {
    Shaking = false;
  }
}
