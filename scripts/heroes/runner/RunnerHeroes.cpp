/*
 * Drives the two heroes: the fixed step tests for ground, gives back the air jump on landing and
 * writes the run speed into the body, while the frame update looks for the Space press. The
 * keyboard and the button paths share the ground flag and the air-jump flag, so an air jump spent
 * through one is spent for the other until the next landing. playerS also picks its skeleton
 * animation, from its button jumps and from the tags of what it collides with.
 */
#include "heroes/runner/RunnerHeroes.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/physics/physics2d.h"

float playerS::bestDistance = 0;
int32_t playerS::highScore = 0;

namespace {

constexpr const char* kRun = "G RUN";
constexpr const char* kJump = "G JUMP";
constexpr const char* kSlide = "G SLIDE";

// An unset check point or absent physics counts as airborne. A hero in that state gets one air
// jump and no more, since only ground clears the flag.
bool groundUnder(engine::Component& c, const engine::Handle<engine::Transform>& check, float radius,
                 engine::LayerMask mask) {
  auto* physics = c.engine().subsystem<engine::Physics2D>();
  return check && physics && physics->overlapCircle(check->position().xy(), radius, mask) != nullptr;
}

// A named input of its own (keys only: the pad jumps through the JUMP button), so it can be rebound.
bool spacePressed(engine::Component& c) {
  auto* input = c.engine().subsystem<engine::Input>();
  return input && input->buttonDown("RunnerJump");
}

// The keyboard jump both heroes share: from the ground, or once in the air.
bool keyboardJump(engine::Body2D* body, bool grounded, bool& doubleJump, float force) {
  // The one refusal is a second jump in the air. A press on the ground leaves doubleJump false,
  // the next one in the air sets it, and a third is refused until landing.
  if (!grounded && doubleJump) return false;
  if (body) body->addForce({0, force});
  if (!grounded) doubleJump = true;
  return true;
}

engine::Registration<playerS> playerSRegistration("playerS", [](auto& t) { playerS::describe(t); });
engine::Registration<PlayerMove> playerMoveRegistration("PlayerMove", [](auto& t) { PlayerMove::describe(t); });

}  // namespace

template <class T>
void playerS::describe(T& t) {
  t.field("maxSpeed", &playerS::maxSpeed)
      .field("groundCheck", &playerS::groundCheck)
      .field("whatIsGround", &playerS::whatIsGround)
      .field("jumpForce", &playerS::jumpForce)
      .field("jumping", &playerS::jumping)
      .field("platformIndex", &playerS::platformIndex)
      .field("facingRight", &playerS::facingRight)
      .field("canDie", &playerS::canDie)
      .field("musicState", &playerS::musicState)
      .op("Jump", &playerS::Jump)
      .op("setMove", &playerS::setMove)
      .op("CanDie", &playerS::CanDie)
      .op("UpdateSpeed", &playerS::UpdateSpeed)
      .validate([](playerS& p, engine::BindContext& ctx) {
        // These are the names the code hands to setAnimation; a new animation constant belongs in
        // this list too.
        engine::requireAnimations(p, ctx, {kRun, kJump, kSlide});
      });
}

// Until setMove runs the state is not "run" and move is 0, so the hero has no sideways speed and
// touching ground does not start the run animation.
playerS::playerS() : gameState("ideal") {}

void playerS::onCreate() { skeletonAnimation = getComponent<engine::SkeletonAnimation>(); }

void playerS::onStart() { setMove(); }

void playerS::setMove() {
  move = 1;
  gameState = "run";
}

void playerS::UpdateSpeed(float) {
  if (auto* body = getComponent<engine::Body2D>()) body->setFreezeRotation(true);
}

void playerS::onFixedUpdate() {
  // The ground test comes first because the air-jump reset and the jump sounds both use its
  // result.
  grounded = groundUnder(*this, groundCheck, groundRadius, whatIsGround);
  if (grounded) doubleJump = false;
  jumpSounds_.step(*this, grounded, time().deltaTime);
  auto* body = getComponent<engine::Body2D>();
  if (!body) return;
  body->setFreezeRotation(true);
  // Sideways speed is overwritten on each step, so a sideways push does not last; the vertical
  // part is passed through to keep jumps and falls intact.
  body->setVelocity({move * maxSpeed, body->velocity().y});
}

void playerS::onUpdate() {
  if (spacePressed(*this) && keyboardJump(getComponent<engine::Body2D>(), grounded, doubleJump, jumpForce))
    jumpSounds_.jumped(*this);
}

void playerS::Jump() {
  // grounded changes only in the fixed step, so it still holds after the push and the airborne
  // branch below cannot run in the same call.
  if (grounded) {
    jumping = true;
    if (skeletonAnimation) skeletonAnimation->state().setAnimation(0, kJump, false);
    if (auto* body = getComponent<engine::Body2D>()) body->addForce({0, jumpForce});
    jumpSounds_.jumped(*this);
  }
  if (!doubleJump && !grounded) {
    jumping = true;
    doubleJump = true;
    if (skeletonAnimation) skeletonAnimation->state().setAnimation(0, kJump, false);
    jumpSounds_.jumped(*this);
  }
}

void playerS::onCollisionEnter2D(const engine::Contact2D& contact) {
  if (contact.compareTag("Slope")) {
    sliding = true;
    // Slide and run loop while the jump plays once; all use track 0, so each replaces the one
    // before.
    if (skeletonAnimation) skeletonAnimation->state().setAnimation(0, kSlide, true);
  } else if (contact.compareTag("Ground") && gameState == "run") {
    sliding = false;
    if (skeletonAnimation) skeletonAnimation->state().setAnimation(0, kRun, true);
  }
}

template <class T>
void PlayerMove::describe(T& t) {
  t.field("maxSpeed", &PlayerMove::maxSpeed)
      .field("groundCheck", &PlayerMove::groundCheck)
      .field("whatIsGround", &PlayerMove::whatIsGround)
      .field("jumpForce", &PlayerMove::jumpForce)
      .field("jumping", &PlayerMove::jumping)
      .field("jumpingEnabled", &PlayerMove::jumpingEnabled)
      .op("Jump", &PlayerMove::Jump)
      .op("setMove", &PlayerMove::setMove)
      .op("CanDie", &PlayerMove::CanDie)
      .op("UpdateSpeed", &PlayerMove::UpdateSpeed);
}

PlayerMove::PlayerMove() : gameState("ideal") {}

void PlayerMove::onStart() { setMove(); }

void PlayerMove::setMove() {
  move = 1;
  gameState = "run";
}

void PlayerMove::UpdateSpeed(float) {
  // The argument is ignored: this locks the rotation and marks the hero dead, leaving move and
  // maxSpeed as they are.
  if (auto* body = getComponent<engine::Body2D>()) body->setFreezeRotation(true);
  dead = true;
}

void PlayerMove::onFixedUpdate() {
  grounded = groundUnder(*this, groundCheck, groundRadius, whatIsGround);
  if (grounded) doubleJump = false;
  jumpSounds_.step(*this, grounded, time().deltaTime);
  if (auto* body = getComponent<engine::Body2D>()) body->setVelocity({move * maxSpeed, body->velocity().y});
}

void PlayerMove::onUpdate() {
  if (spacePressed(*this) && keyboardJump(getComponent<engine::Body2D>(), grounded, doubleJump, jumpForce))
    jumpSounds_.jumped(*this);
}

void PlayerMove::Jump() {
  // The button needs jumpingEnabled, which the Space jump does not ask for; after that the rule is
  // the same, any jump from the ground and one in the air.
  if (!jumpingEnabled || (!grounded && doubleJump)) return;
  jumping = true;
  if (auto* body = getComponent<engine::Body2D>()) body->addForce({0, jumpForce});
  if (!grounded) doubleJump = true;
  jumpSounds_.jumped(*this);
}
