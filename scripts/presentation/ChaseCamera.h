// Moves its object to the right at a steady speed (an auto-scrolling view).
#pragma once

#include "engine/core/component.h"

class ChaseCamera : public engine::Component {
public:
  float speed = 20;  // units per second of scaled time

  void onUpdate() override;
};
