// The platformer character's input: each frame hands the "Horizontal" axis
// and the "Duck" button (Down, S, the pad's d-pad down), or the on-screen
// arrows and crouch button, to `PlayerControl`.
// While the animator says "Crouch" it switches off the standing collider so
// the character fits under a low ceiling.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Collider2D;
}
class PlayerControl;

class PlatformerUserControl : public engine::Component {
public:
  engine::Handle<engine::Collider2D> standingCollider;

  // The on-screen arrows and crouch button, for touch play.
  void LeftDown() { touchMove_ = -1; }
  void RightDown() { touchMove_ = 1; }
  void ArrowUp() { touchMove_ = 0; }
  void CrouchDown() { touchCrouch_ = true; }
  void CrouchUp() { touchCrouch_ = false; }

  void onCreate() override;
  void onUpdate() override;

private:
  engine::Handle<PlayerControl> character;
  float touchMove_ = 0;
  bool touchCrouch_ = false;
};
