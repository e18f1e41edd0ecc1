#include "heroes/platformer/PlatformerUserControl.h"

#include "engine/anim/animator_component.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/physics/physics2d.h"
#include "heroes/platformer/PlayerControl.h"

namespace {
engine::Registration<PlatformerUserControl>
    registration("PlatformerUserControl", [](auto &t) {
      t.field("standingCollider", &PlatformerUserControl::standingCollider);
    });
} // namespace

void PlatformerUserControl::onCreate() {
  character = getComponent<PlayerControl>();
}

void PlatformerUserControl::onUpdate() {
  auto *input = engine().subsystem<engine::Input>();
  if (!character || !input || time().timeScale == 0)
    return;
  character->Move(input->axis("Horizontal"), input->button("Duck"), false);
  if (standingCollider)
    if (auto *anim = getComponent<engine::AnimatorComponent>())
      standingCollider->setEnabled(!anim->getBool("Crouch"));
}
