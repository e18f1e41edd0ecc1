// Starts the level over when an object tagged "Collidable" touches it.
#pragma once

#include "engine/core/component.h"

class EndGame : public engine::Component {
public:
  void onTriggerEnter2D(const engine::Contact2D& contact) override;
};
