// A trigger that shakes the main camera (its CameraShakenew) when the hero enters it.
#pragma once

#include "engine/core/component.h"

class hitcamshake : public engine::Component {
public:
  void onTriggerEnter2D(const engine::Contact2D& contact) override;
};
