// A hero's takeoffs and touchdowns, heard through the scene's sound bank. A
// jump asked for on several frames before he leaves the ground is one jump
// and sounds once; a jump from the air (a double jump) sounds again. Coming
// down after a real spell in the air sounds as a landing, a bump over a seam
// in the ground does not.
#pragma once

namespace engine {
class Component;
}

class JumpSounds {
public:
  // Scaled seconds off the ground before touching down sounds as a landing.
  static constexpr float landingAfter = 0.25f;

  // Each physics step, with whether `hero` stands on ground now.
  void step(engine::Component& hero, bool onGround, float dt);
  // Where a jump is pushed.
  void jumped(engine::Component& hero);

private:
  bool heard_ = false;  // this takeoff's jump is already heard
  bool onGround_ = true;
  float airTime_ = 0;
};
