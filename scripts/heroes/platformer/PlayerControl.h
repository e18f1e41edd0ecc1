// A general platformer character driven through its animator's state machine:
// runs left and right, crouches (and stays crouched under a low ceiling),
// turns to face the way it goes, and jumps up to twice between landings.
// Its movement is one `Move` call per frame from an input component of the
// scene (`PlatformerUserControl`).
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace engine {
class AnimatorComponent;
class AudioSource;
class Body2D;
}  // namespace engine

class PlayerControl : public engine::Component {
public:
  static constexpr float k_GroundedRadius = 0.2f;
  static constexpr float k_CeilingRadius = 0.01f;

  bool jumpingEnabled = false;
  bool jumping = false;

  // One step of movement for `move` in -1..1; the jump comes from the input
  // button "Jump" pressed in this frame, not from `jump`.
  void Move(float move, bool crouch, bool jump);
  // The on-screen jump: a push from the ground, and one more in the air when
  // `jumpingEnabled` allows it, until the next landing.
  void jumpfun();

  void onCreate() override;
  void onFixedUpdate() override;

  bool groundedNow() const { return m_Grounded; }
  bool facingRight() const { return m_FacingRight; }
  int jumps() const { return jumpCount; }
  bool airJumpUsed() const { return doubleJump; }

  template <class T>
  static void describe(T& t);

private:
  void Flip();
  void push();

  float m_MaxSpeed = 110;
  float m_JumpForce = 400;
  float m_CrouchSpeed = 0.36f;
  bool m_AirControl = false;
  engine::LayerMask m_WhatIsGround;
  engine::Handle<engine::Transform> m_GroundCheck;
  bool m_Grounded = false;
  engine::Handle<engine::Transform> m_CeilingCheck;
  engine::Handle<engine::AnimatorComponent> m_Anim;
  engine::Handle<engine::Body2D> m_Rigidbody2D;
  bool m_FacingRight = true;
  engine::Handle<engine::AudioSource> audio;
  int32_t jumpCount = 0;
  bool doubleJump = false;
  bool grounded = false;
};
