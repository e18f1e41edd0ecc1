/*
 * Moves a character from two sides: the fixed step finds out whether he stands on ground, and
 * `Move` and `jumpfun` act on that result in between. The animator holds shared state too, since
 * `Move` reads back the "Crouch" value it wrote on an earlier call. The "Jump" button counts its
 * jumps in `jumpCount`, the on-screen jump uses `doubleJump`, and landing resets both.
 */
#include "heroes/platformer/PlayerControl.h"

#include <cmath>

#include "engine/anim/animator_component.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/physics/physics2d.h"

// Being a static member lets it name the private fields, which the registration lambda outside the
// class could not.
template <class T>
void PlayerControl::describe(T& t) {
  t.field("m_MaxSpeed", &PlayerControl::m_MaxSpeed)
      .field("m_JumpForce", &PlayerControl::m_JumpForce)
      .field("m_CrouchSpeed", &PlayerControl::m_CrouchSpeed)
      .field("m_AirControl", &PlayerControl::m_AirControl)
      .field("m_WhatIsGround", &PlayerControl::m_WhatIsGround)
      .field("jumpingEnabled", &PlayerControl::jumpingEnabled)
      .field("jumping", &PlayerControl::jumping)
      .op("jumpfun", &PlayerControl::jumpfun);
}

namespace {
engine::Registration<PlayerControl> registration("PlayerControl", [](auto& t) { PlayerControl::describe(t); });
}  // namespace

void PlayerControl::onCreate() {
  m_GroundCheck = transform().find("GroundCheck");
  m_CeilingCheck = transform().find("CeilingCheck");
  m_Anim = getComponent<engine::AnimatorComponent>();
  m_Rigidbody2D = getComponent<engine::Body2D>();
  audio = getComponent<engine::AudioSource>();
}

void PlayerControl::onFixedUpdate() {
  m_Grounded = false;
  auto* physics = engine().subsystem<engine::Physics2D>();
  if (physics && m_GroundCheck) {
    for (engine::Collider2D* c :
         physics->overlapCircleAll(m_GroundCheck->position().xy(), k_GroundedRadius, m_WhatIsGround)) {
      // The character's own colliders may lie within the circle and must not count as ground.
      if (&c->object() == &object()) continue;
      m_Grounded = true;
      jumpCount = 0;
    }
  }
  // The air jump of the on-screen button comes back with the ground.
  grounded = m_Grounded;
  if (m_Grounded) doubleJump = false;
  if (m_Anim) {
    m_Anim->setBool("Ground", m_Grounded);
    m_Anim->setFloat("vSpeed", m_Rigidbody2D ? m_Rigidbody2D->velocity().y : 0.0f);
  }
}

void PlayerControl::Move(float move, bool crouch, bool) {
  // The ceiling is tested only when leaving a crouch, so a character already standing is never
  // forced down by it.
  if (!crouch && m_Anim && m_Anim->getBool("Crouch")) {
    auto* physics = engine().subsystem<engine::Physics2D>();
    if (physics && m_CeilingCheck &&
        physics->overlapCircle(m_CeilingCheck->position().xy(), k_CeilingRadius, m_WhatIsGround))
      crouch = true;
  }
  if (m_Anim) m_Anim->setBool("Crouch", crouch);

  // In the air without `m_AirControl` this is skipped, so he keeps his sideways speed and facing.
  if (m_Grounded || m_AirControl) {
    // Scaled before both uses, so animation and body agree: a full `move` of 1 becomes 0.36, which
    // at the default top speed of 110 gives 39.6.
    if (crouch) move *= m_CrouchSpeed;
    if (m_Anim) m_Anim->setFloat("Speed", std::fabs(move));
    if (m_Rigidbody2D) m_Rigidbody2D->setVelocity({move * m_MaxSpeed, m_Rigidbody2D->velocity().y});
    if ((move > 0 && !m_FacingRight) || (move < 0 && m_FacingRight)) Flip();
  }

  auto* input = engine().subsystem<engine::Input>();
  // Passes at counts 0 and 1 and refuses at 2, hence two jumps.
  if (input && input->buttonDown("Jump") && jumpCount <= 1) {
    m_Grounded = false;
    ++jumpCount;
    if (m_Anim) m_Anim->setBool("Ground", false);
    push();
    if (audio) audio->play();
  }
}

void PlayerControl::push() {
  if (!m_Rigidbody2D) return;
  // Cancelling the vertical speed first gives a jump made while falling the same lift as one from
  // the ground.
  m_Rigidbody2D->setVelocity({m_Rigidbody2D->velocity().x, 0});
  m_Rigidbody2D->addForce({0, m_JumpForce});
}

void PlayerControl::jumpfun() {
  // One push per press: from the ground, or the single air jump that
  // `jumpingEnabled` allows; the air jump returns on landing.
  if (!m_Grounded && (!jumpingEnabled || doubleJump)) return;
  if (!m_Grounded) doubleJump = true;
  // Takes effect at once, so a second press before the next fixed step is treated as an air jump.
  m_Grounded = false;
  jumping = true;
  push();
}

void PlayerControl::Flip() {
  m_FacingRight = !m_FacingRight;
  // Negating the x scale mirrors the object together with its children.
  engine::Vec3 s = transform().localScale();
  s.x = -s.x;
  transform().setLocalScale(s);
}
