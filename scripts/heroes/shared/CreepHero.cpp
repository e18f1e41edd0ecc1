#include "heroes/shared/CreepHero.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics2d.h"

namespace {

// The how-to page pauses; closing it resumes at exactly 1.
constexpr float kResumeTimeScale = 1.0f;

}  // namespace

void CreepHero::knockbackPlayer() { knockbackCounter = knockbackLength; }

bool CreepHero::pauseForFocusLoss() {
  if (!howtoPageLoad) return false;
  howtoPageFun();
  return true;
}

void CreepHero::howtoPageFun() {
  if (howtoPageLoad) howtoPageLoad->setActive(true);
  engine().setTimeScale(0);
}

void CreepHero::howtoPausePlay() {
  engine().setTimeScale(kResumeTimeScale);
  if (howtoPageLoad) howtoPageLoad->setActive(false);
}

void CreepHero::onFixedUpdate() {
  auto* physics = engine().subsystem<engine::Physics2D>();
  onGround = groundCheck && physics &&
             physics->overlapCircle(groundCheck->position().xy(), groundCheckRadius, whatIsGround) != nullptr;
  jumpSounds_.step(*this, onGround, time().deltaTime);
}

void CreepHero::steerAndJump(float step) {
  auto* input = engine().subsystem<engine::Input>();
  if (!input) return;
  // Aside through the named axis, so a rebound key or the pad steers him too;
  // content without that axis keeps the bare arrow keys.
  const float aside = input->hasAxis("Horizontal")
                          ? input->axisRaw("Horizontal")
                          : float(input->keyHeld(engine::Key::Right)) - float(input->keyHeld(engine::Key::Left));
  if (aside < 0 && rb) rb->setVelocity({-movespeed, rb->velocity().y});
  if (aside > 0) transform().translate({step, 0, 0});
  if (input->keyHeld(engine::Key::Space) && onGround && rb) {
    rb->setVelocity({rb->velocity().x, jumpheight});
    jumpSounds_.jumped(*this);
  }
}
