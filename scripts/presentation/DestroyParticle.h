// Removes an effect's object once its particle system has stopped playing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class ParticleSystem;
}

class DestroyParticle : public engine::Component {
public:
  void onCreate() override;
  void onUpdate() override;

private:
  engine::Handle<engine::ParticleSystem> thisParticleSystem;
};
