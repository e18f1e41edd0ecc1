// A soldier that drains the hero's energy bar on contact and, standing on the
// ground, plays the hit reaction on its own skeleton.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "flow/LevelSeam.h"

namespace engine {
class SkeletonAnimation;
}

class Enemy : public engine::Component {
public:
  bool onGround = false;

  void onCreate() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;

private:
  engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
  Link<LevelHero> player;
};
