// The runner's two heroes: `playerS` runs right by himself with his skeleton
// playing "G RUN", "G JUMP" and "G SLIDE"; `PlayerMove` is the same run
// without animation. Both jump from Space (once more in the air) and from an
// on-screen button.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "presentation/JumpSounds.h"

namespace engine {
class Body2D;
class SkeletonAnimation;
}  // namespace engine

class playerS : public engine::Component {
public:
  playerS();

  // Multiplied by move to give the sideways velocity: 0 before setMove, 10 after it with this
  // default.
  float maxSpeed = 10;
  // Centre of the ground test; while it is unset the hero counts as airborne.
  engine::Handle<engine::Transform> groundCheck;
  engine::LayerMask whatIsGround;
  float jumpForce = 700;
  // Set by the button's Jump; a Space jump leaves it alone.
  bool jumping = false;
  int32_t platformIndex = -1;
  bool facingRight = true;
  bool canDie = true;
  int32_t musicState = 1;
  static float bestDistance;
  static int32_t highScore;

  void Jump();
  void setMove();
  void CanDie() { canDie = true; }
  void UpdateSpeed(float currentSpeed);

  void onCreate() override;
  void onStart() override;
  void onFixedUpdate() override;
  void onUpdate() override;
  void onCollisionEnter2D(const engine::Contact2D& contact) override;

  bool isGrounded() const { return grounded; }
  bool airJumpUsed() const { return doubleJump; }
  bool isSliding() const { return sliding; }
  float runFactor() const { return move; }
  const std::string& state() const { return gameState; }

  template <class T>
  static void describe(T& t);

private:
  bool grounded = false;
  // Reach of the ground test around groundCheck. A larger value reports ground earlier before
  // landing and longer after take-off.
  float groundRadius = 0.2f;
  JumpSounds jumpSounds_;
  float move = 0;
  // True once the air jump is spent; the next fixed step that finds ground clears it.
  bool doubleJump = false;
  // Filled in onCreate and tested before each use, so a hero without a skeleton still runs and
  // jumps.
  engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
  std::string gameState;
  bool sliding = false;
};

class PlayerMove : public engine::Component {
public:
  PlayerMove();

  float maxSpeed = 10;
  engine::Handle<engine::Transform> groundCheck;
  engine::LayerMask whatIsGround;
  float jumpForce = 700;
  bool jumping = false;
  // Gates the button's Jump only, and starts off, so the scene has to turn it on.
  bool jumpingEnabled = false;

  void Jump();
  void setMove();
  void CanDie() {}
  void UpdateSpeed(float currentSpeed);

  void onStart() override;
  void onFixedUpdate() override;
  void onUpdate() override;

  bool isGrounded() const { return grounded; }
  bool airJumpUsed() const { return doubleJump; }
  bool isDead() const { return dead; }

  template <class T>
  static void describe(T& t);

private:
  bool grounded = false;
  float groundRadius = 0.2f;
  JumpSounds jumpSounds_;
  float move = 0;
  bool doubleJump = false;
  // Set by UpdateSpeed and reported by isDead; the movement code does not consult it.
  bool dead = false;
  int32_t animationNum = -1;
  bool Moving = false;
  std::string gameState;
};
