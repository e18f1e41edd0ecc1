#include "presentation/JumpSounds.h"

#include "presentation/SoundBank.h"

void JumpSounds::step(engine::Component& hero, bool onGround, float dt) {
  if (!onGround) {
    airTime_ += dt;
    heard_ = false;  // he is off: the next push is a jump of its own
  } else {
    if (!onGround_ && airTime_ >= landingAfter) SoundBank::play(hero, SoundCue::land);
    airTime_ = 0;
  }
  onGround_ = onGround;
}

void JumpSounds::jumped(engine::Component& hero) {
  if (heard_) return;
  heard_ = true;
  SoundBank::play(hero, SoundCue::jump);
}
