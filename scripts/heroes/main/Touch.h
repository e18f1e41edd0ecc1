// The main hero's button relay: each on-screen button event is bound to one
// of these operations, which only set a request flag on the hero.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class SkeletonAnimation;
}

class Controls;

class Touch : public engine::Component {
public:
  engine::Handle<Controls> player;
  engine::Handle<engine::SkeletonAnimation> skeletonAnimation;

  void onStart() override;

  void LeftArrow();
  void ReleaseLeftArrow();
  void RightArrow();
  void ReleaseRightArrow();
  void playerdownArrow();
  void ReleaseplayerdownArrow();
  void Jump();
  void Attack1();
  void Attack2();
  void Block();
  void DuckArrow();
  void ReleaseDuckArrow();
};
