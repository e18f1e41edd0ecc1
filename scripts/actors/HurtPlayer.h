// A damage zone: the hero's own object entering it loses health through the
// scene's level manager.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "flow/LevelSeam.h"

class HurtPlayer : public engine::Component {
public:
  int32_t damageToGive = 0;

  void onCreate() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;

private:
  Link<LevelFlow> thelevelManager;
};
