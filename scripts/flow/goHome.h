// A trigger that ends a main-kit level early: it opens the next level and
// takes the player back to the world map, stopping the hero and the patrol
// on the way out.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "flow/LevelSeam.h"

class ObjectMove;

class goHome : public engine::Component {
public:
  engine::Handle<engine::Transform> start;
  engine::Handle<engine::Object> Explode;
  float speed = 0;
  float amounttomovex = 0;
  engine::Handle<engine::Object> gohome;
  engine::Handle<engine::Object> MoveS;

  void onStart() override;
  void onDisable() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;

private:
  Link<LevelHero> player;
  int32_t facing = 0;
  float currentposx = 0;
  float currentposy = 0;
  engine::Handle<ObjectMove> stopMove;
  std::string currentLevel;
  int32_t worldIndex = 0;
  int32_t levelIndex = 0;
};
