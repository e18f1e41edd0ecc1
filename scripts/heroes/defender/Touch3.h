// The defender's button relay: each on-screen button event sets one request
// flag on the scene's `Controls3`.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class SkeletonAnimation;
}

class Controls3;

class Touch3 : public engine::Component {
public:
  void onCreate() override;

  void LeftArrow();
  void ReleaseLeftArrow();
  void RightArrow();
  void ReleaseRightArrow();
  void playerdownArrow();
  void ReleaseplayerdownArrow();
  void Jump();
  void Attack1();
  void Attack2();
  void Attack3();
  void Block();
  void DuckArrow();
  void ReleaseDuckArrow();

private:
  engine::Handle<Controls3> player;
  engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
};
