// A patrol along the object's own x axis over a band that ends at its
// starting x: one step right, then back and forth across the band.
#pragma once

#include <cstdint>

#include "engine/core/component.h"

class ObjectMove : public engine::Component {
public:
  float amounttomovex = 0;
  float speed = 0;

  void onCreate() override;
  void onUpdate() override;

  int32_t heading() const { return facing; }

private:
  float currentposx = 0;
  int32_t facing = 0;  // 0: toward +x, 1: toward -x
};
