/*
 * Merges touch and device input into one `Move` call per frame on the `PlayerControl` of the same
 * object, then matches the standing collider to the crouch that call settled on.
 */
#include "heroes/platformer/PlatformerUserControl.h"

#include "engine/anim/animator_component.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/physics/physics2d.h"
#include "heroes/platformer/PlayerControl.h"

namespace {
engine::Registration<PlatformerUserControl> registration("PlatformerUserControl", [](auto& t) {
  t.field("standingCollider", &PlatformerUserControl::standingCollider)
      .op("LeftDown", &PlatformerUserControl::LeftDown)
      .op("RightDown", &PlatformerUserControl::RightDown)
      .op("ArrowUp", &PlatformerUserControl::ArrowUp)
      .op("CrouchDown", &PlatformerUserControl::CrouchDown)
      .op("CrouchUp", &PlatformerUserControl::CrouchUp);
});
}  // namespace

void PlatformerUserControl::onCreate() { character = getComponent<PlayerControl>(); }

void PlatformerUserControl::onUpdate() {
  auto* input = engine().subsystem<engine::Input>();
  if (!character || !input || time().timeScale == 0) return;
  // A held on-screen arrow replaces the axis and is not added to it: touch -1 with axis 1 gives
  // -1.
  float move = touchMove_ != 0 ? touchMove_ : input->axis("Horizontal");
  character->Move(move, touchCrouch_ || input->button("Duck"), false);
  // Must follow `Move`, which writes "Crouch" and may keep it true under a low ceiling after the
  // button is let go.
  if (standingCollider)
    if (auto* anim = getComponent<engine::AnimatorComponent>()) standingCollider->setEnabled(!anim->getBool("Crouch"));
}
