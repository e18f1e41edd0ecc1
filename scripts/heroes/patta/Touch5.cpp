/*
 * Turns keys and registered button operations into request flags on the `Controls5` found at
 * creation; it moves nothing itself. Keys and on-screen buttons share the same flags, so the
 * latest write counts. Walk flags are cleared on release, while the jump and attack flags are only
 * ever set here.
 */
#include "heroes/patta/Touch5.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "heroes/patta/Controls5.h"

namespace {
engine::Registration<Touch5> registration("Touch5", [](auto& t) {
  t.field("source", &Touch5::source)
      .op("LeftArrow", &Touch5::LeftArrow)
      .op("ReleaseLeftArrow", &Touch5::ReleaseLeftArrow)
      .op("RightArrow", &Touch5::RightArrow)
      .op("ReleaseRightArrow", &Touch5::ReleaseRightArrow)
      .op("Jump", &Touch5::Jump)
      .op("AttackMain", &Touch5::AttackMain)
      .op("StopPlayer", &Touch5::StopPlayer)
      .op("StopPlayer2", &Touch5::StopPlayer2);
});
}  // namespace

void Touch5::onCreate() { player = engine().findObjectOfType<Controls5>(); }

void Touch5::onUpdate() {
  auto* input = engine().subsystem<engine::Input>();
  if (!input || !player) return;
  // Named inputs, so the controls page can rebind the warrior's keys; content
  // without them keeps his shipped keys.
  enum Edge { kHeld, kDown, kUp };
  // When the named button exists it alone decides, and the fallback key is not looked at.
  auto control = [input](const char* name, engine::Key fallback, Edge e) {
    if (input->hasButton(name))
      return e == kHeld ? input->button(name) : e == kDown ? input->buttonDown(name) : input->buttonUp(name);
    return e == kHeld   ? input->keyHeld(fallback)
           : e == kDown ? input->keyPressed(fallback)
                        : input->keyReleased(fallback);
  };
  // With J and L both held, the right-hand call comes later and wins. When L is let go,
  // `LeftArrow` has already set `moveleft` in that frame, so he turns left without a gap.
  if (control("WarriorLeft", engine::Key::J, kHeld)) LeftArrow();
  // Clearing on the release edge, not whenever the key is up, keeps idle keys from wiping a walk
  // that an on-screen button started.
  if (control("WarriorLeft", engine::Key::J, kUp)) player->moveleft = false;
  if (control("WarriorRight", engine::Key::L, kHeld)) RightArrow();
  if (control("WarriorRight", engine::Key::L, kUp)) player->moveright = false;
  if (control("WarriorJump", engine::Key::I, kDown)) player->jump = true;
  if (control("WarriorStrike", engine::Key::K, kDown)) AttackMain();
}

// A press with no warrior in the scene has no one to tell.
void Touch5::LeftArrow() {
  if (!player) return;
  player->moveright = false;
  player->moveleft = true;
}
void Touch5::ReleaseLeftArrow() {
  if (player) player->moveleft = false;
}
void Touch5::RightArrow() {
  if (!player) return;
  player->moveright = true;
  player->moveleft = false;
}
void Touch5::ReleaseRightArrow() {
  if (player) player->moveright = false;
}
void Touch5::Jump() {
  if (player) player->jump = true;
}
void Touch5::AttackMain() {
  // A stored 0 means the sound is on.
  if (source && prefs().getInt("SoundBoolean") == 0) source->play();
  if (player) player->Attack1bool = true;
}
// Clears the walk flags once; a walk key still held sets them again on the next update, so
// `stopplayer` is what carries the stop.
void Touch5::StopPlayer() {
  if (!player) return;
  player->stopplayer = true;
  player->moveright = false;
  player->moveleft = false;
}
// Lifting the stop also drops any walk requested during it, so he does not set off by himself.
void Touch5::StopPlayer2() {
  if (!player) return;
  player->stopplayer = false;
  player->moveright = false;
  player->moveleft = false;
}
