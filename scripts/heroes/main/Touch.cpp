/*
 * Turns on-screen button events into request flags on the hero, who is looked up once at the
 * start. Nothing moves or plays here; the flags have no effect until the hero's code reads them.
 * Left, right, down and duck have a release operation, while jump, strike and block are only set
 * here, so clearing them falls to other code.
 */
#include "heroes/main/Touch.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "heroes/main/Controls.h"

namespace {
engine::Registration<Touch> registration("Touch", [](auto& t) {
  t.field("player", &Touch::player)
      .field("skeletonAnimation", &Touch::skeletonAnimation)
      .op("LeftArrow", &Touch::LeftArrow)
      .op("ReleaseLeftArrow", &Touch::ReleaseLeftArrow)
      .op("RightArrow", &Touch::RightArrow)
      .op("ReleaseRightArrow", &Touch::ReleaseRightArrow)
      .op("playerdownArrow", &Touch::playerdownArrow)
      .op("ReleaseplayerdownArrow", &Touch::ReleaseplayerdownArrow)
      .op("Jump", &Touch::Jump)
      .op("Attack1", &Touch::Attack1)
      .op("Attack2", &Touch::Attack2)
      .op("Block", &Touch::Block)
      .op("DuckArrow", &Touch::DuckArrow)
      .op("ReleaseDuckArrow", &Touch::ReleaseDuckArrow);
});
}  // namespace

// The lookups replace whatever was bound to the two fields.
void Touch::onStart() {
  player = engine().findObjectOfType<Controls>();
  skeletonAnimation = getComponent<engine::SkeletonAnimation>();
}

// A press that comes before the hero is found (or after he is gone) has no one to tell.
void Touch::LeftArrow() {
  if (!player) return;
  player->moveright = false;
  player->moveleft = true;
}
// Clears its own side alone: press left, press right, then let go of left, and moveright is still
// true, so the newer direction holds.
void Touch::ReleaseLeftArrow() {
  if (player) player->moveleft = false;
}
void Touch::RightArrow() {
  if (!player) return;
  player->moveright = true;
  player->moveleft = false;
}
void Touch::ReleaseRightArrow() {
  if (player) player->moveright = false;
}
void Touch::playerdownArrow() {
  if (player) player->playerdown = true;
}
void Touch::ReleaseplayerdownArrow() {
  if (player) player->playerdown = false;
}
void Touch::Jump() {
  if (player) player->jump = true;
}
void Touch::Attack1() {
  if (player) player->Attack1bool = true;
}
void Touch::Attack2() {
  if (player) player->Attack1boo2 = true;
}
void Touch::Block() {
  if (player) player->BlockBool = true;
}
void Touch::DuckArrow() {
  if (player) player->DuckBool = true;
}
void Touch::ReleaseDuckArrow() {
  if (player) player->DuckBool = false;
}
