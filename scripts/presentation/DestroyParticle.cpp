#include "presentation/DestroyParticle.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/render/particle_system.h"

namespace {
engine::Registration<DestroyParticle> registration("DestroyParticle", [](auto&) {});
}  // namespace

void DestroyParticle::onCreate() { thisParticleSystem = getComponent<engine::ParticleSystem>(); }

void DestroyParticle::onUpdate() {
  // No effect at all counts as one that has finished.
  if (!thisParticleSystem || !thisParticleSystem->isPlaying()) engine().destroy(&object());
}
