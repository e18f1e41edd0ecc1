#include "heroes/climber/Touch2.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "heroes/climber/Controls2.h"

namespace {
engine::Registration<Touch2> registration("Touch2", [](auto& t) {
  t.op("LeftArrow", &Touch2::LeftArrow)
      .op("ReleaseLeftArrow", &Touch2::ReleaseLeftArrow)
      .op("RightArrow", &Touch2::RightArrow)
      .op("ReleaseRightArrow", &Touch2::ReleaseRightArrow)
      .op("StopPlayer", &Touch2::StopPlayer)
      .op("StopPlayer2", &Touch2::StopPlayer2);
});
}  // namespace

void Touch2::onCreate() { player = engine().findObjectOfType<Controls2>(); }

// A press with no hero in the scene has no one to tell.
void Touch2::LeftArrow() {
  if (!player) return;
  player->moverightPelmo = false;
  player->moveleftPelmar = true;
}
void Touch2::ReleaseLeftArrow() {
  if (player) player->moveleftPelmar = false;
}
void Touch2::RightArrow() {
  if (!player) return;
  player->moverightPelmo = true;
  player->moveleftPelmar = false;
}
void Touch2::ReleaseRightArrow() {
  if (player) player->moverightPelmo = false;
}
void Touch2::StopPlayer() {
  if (!player) return;
  player->stopplayer = true;
  player->moverightPelmo = false;
  player->moveleftPelmar = false;
}
void Touch2::StopPlayer2() {
  if (!player) return;
  player->stopplayer = false;
  player->moverightPelmo = false;
  player->moveleftPelmar = false;
}
