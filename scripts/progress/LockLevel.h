// Creates the lock flags of the main world's levels on a fresh install, so the
// world map finds every level but the first locked.
#pragma once

#include <cstdint>

#include "engine/core/component.h"

class LockLevel : public engine::Component {
public:
  static int32_t worlds;
  // Also the exclusive upper bound of the levels whose win unlocks a successor.
  static int32_t levels;

  void onStart() override;

private:
  void LockLevels();

  int32_t worldIndex = 0;
  int32_t levelIndex = 0;
};
