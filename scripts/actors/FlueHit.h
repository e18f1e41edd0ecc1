// A sound-only zone: the hero passing through it plays its sound.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class AudioSource;
}

class FlueHit : public engine::Component {
public:
  engine::Handle<engine::AudioSource> FlueSound;

  void onTriggerEnter2D(const engine::Contact2D& contact) override;
};
