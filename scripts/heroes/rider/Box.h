// The box the vehicle carries: when it tumbles onto anything tagged
// "Collidable" the ride is over; its page's buttons leave at time scale 1.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Object;
}

class Box : public engine::Component {
public:
  engine::Handle<engine::Object> gameOverScreen;

  void GameOverHome();
  void GameOverRestart();

  void onCollisionEnter2D(const engine::Contact2D& contact) override;
  void onDisable() override;
};
