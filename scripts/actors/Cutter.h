// A blade: the hero's body object touching it loses health through the level
// manager and the blade sounds. No hit animation, unlike the fighters.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "flow/LevelSeam.h"

namespace engine {
class AudioSource;
}

class Cutter : public engine::Component {
public:
  int32_t damageToGive = 0;
  engine::Handle<engine::AudioSource> CutterSound;

  void onCreate() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;

private:
  Link<LevelFlow> thelevelManager;
};
