/*
 * Turns button events into flags on the Controls3 that onCreate looks up once. The direction, down
 * and duck flags stay set until their release handler runs, while an attack flag has no release:
 * Controls3::onUpdate clears it after striking, so an attack takes effect at the defender's next
 * update.
 */
#include "heroes/defender/Touch3.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "heroes/defender/Controls3.h"

namespace {
engine::Registration<Touch3> registration("Touch3", [](auto& t) {
  t.op("LeftArrow", &Touch3::LeftArrow)
      .op("ReleaseLeftArrow", &Touch3::ReleaseLeftArrow)
      .op("RightArrow", &Touch3::RightArrow)
      .op("ReleaseRightArrow", &Touch3::ReleaseRightArrow)
      .op("playerdownArrow", &Touch3::playerdownArrow)
      .op("ReleaseplayerdownArrow", &Touch3::ReleaseplayerdownArrow)
      .op("Jump", &Touch3::Jump)
      .op("Attack1", &Touch3::Attack1)
      .op("Attack2", &Touch3::Attack2)
      .op("Attack3", &Touch3::Attack3)
      .op("Block", &Touch3::Block)
      .op("DuckArrow", &Touch3::DuckArrow)
      .op("ReleaseDuckArrow", &Touch3::ReleaseDuckArrow);
});
}  // namespace

void Touch3::onCreate() {
  player = engine().findObjectOfType<Controls3>();
  skeletonAnimation = getComponent<engine::SkeletonAnimation>();
}

// A press with no defender in the scene has no one to tell.
void Touch3::LeftArrow() {
  // Pressing one direction clears the other, so the last one pressed wins and these handlers never
  // leave both set.
  if (!player) return;
  player->moveright = false;
  player->moveleft = true;
}
// Clears its own side only: hold left, press right, then let go of left, and the right request
// stays.
void Touch3::ReleaseLeftArrow() {
  if (player) player->moveleft = false;
}
void Touch3::RightArrow() {
  if (!player) return;
  player->moveright = true;
  player->moveleft = false;
}
void Touch3::ReleaseRightArrow() {
  if (player) player->moveright = false;
}
void Touch3::playerdownArrow() {
  if (player) player->playerdown = true;
}
void Touch3::ReleaseplayerdownArrow() {
  if (player) player->playerdown = false;
}
void Touch3::Jump() {
  if (player) player->jump = true;
}
// The request is a flag, not a count, so two presses before the next update give one strike.
void Touch3::Attack1() {
  if (player) player->Attack1bool = true;
}
// Attack1boo2 is the request for the strike to the left.
void Touch3::Attack2() {
  if (player) player->Attack1boo2 = true;
}
void Touch3::Attack3() {
  if (player) player->Attack3bool = true;
}
void Touch3::Block() {
  if (player) player->BlockBool = true;
}
void Touch3::DuckArrow() {
  if (player) player->DuckBool = true;
}
void Touch3::ReleaseDuckArrow() {
  if (player) player->DuckBool = false;
}
