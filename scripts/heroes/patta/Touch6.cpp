/*
 * Passes four registered walk operations on to the flags of the `Controls` found once at creation,
 * and does nothing when there was none. A press clears the opposite flag.
 */
#include "heroes/patta/Touch6.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "heroes/main/Controls.h"

namespace {
engine::Registration<Touch6> registration("Touch6", [](auto& t) {
  t.op("LeftArrow", &Touch6::LeftArrow)
      .op("RightArrow", &Touch6::RightArrow)
      .op("ReleaseLeftArrow", &Touch6::ReleaseLeftArrow)
      .op("ReleaseRightArrow", &Touch6::ReleaseRightArrow);
});
}  // namespace

void Touch6::onCreate() { player = engine().findObjectOfType<Controls>(); }

void Touch6::LeftArrow() {
  if (!player) return;
  player->moveright = false;
  player->moveleft = true;
}
void Touch6::RightArrow() {
  if (!player) return;
  player->moveright = true;
  player->moveleft = false;
}
// Clears its own flag only, so letting go of left after pressing right does not stop the walk to
// the right.
void Touch6::ReleaseLeftArrow() {
  if (player) player->moveleft = false;
}
void Touch6::ReleaseRightArrow() {
  if (player) player->moveright = false;
}
