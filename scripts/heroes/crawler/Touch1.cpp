#include "heroes/crawler/Touch1.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "heroes/crawler/Controls1.h"

namespace {
engine::Registration<Touch1> registration("Touch1", [](auto& t) {
  t.op("LeftArrow", &Touch1::LeftArrow)
      .op("ReleaseLeftArrow", &Touch1::ReleaseLeftArrow)
      .op("RightArrow", &Touch1::RightArrow)
      .op("ReleaseRightArrow", &Touch1::ReleaseRightArrow)
      .op("StopPlayer", &Touch1::StopPlayer)
      .op("StopPlayer2", &Touch1::StopPlayer2);
});
}  // namespace

void Touch1::onCreate() { player = engine().findObjectOfType<Controls1>(); }

// A press with no hero in the scene has no one to tell.
void Touch1::LeftArrow() {
  if (!player) return;
  player->moveright = false;
  player->moveleft = true;
}
void Touch1::ReleaseLeftArrow() {
  if (player) player->moveleft = false;
}
void Touch1::RightArrow() {
  if (!player) return;
  player->moveright = true;
  player->moveleft = false;
}
void Touch1::ReleaseRightArrow() {
  if (player) player->moveright = false;
}
void Touch1::StopPlayer() {
  if (!player) return;
  player->stopplayer = true;
  player->moveright = false;
  player->moveleft = false;
}
void Touch1::StopPlayer2() {
  if (!player) return;
  player->stopplayer = false;
  player->moveright = false;
  player->moveleft = false;
}
