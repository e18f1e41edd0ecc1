// What the crawling and the climbing hero share: the fields their scenes set,
// the ground check under them, the how-to page that is their pause, and the
// steering and jumping by keys or pad on top of their relay buttons.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/platform/focus_pause.h"
#include "presentation/JumpSounds.h"
#include "flow/LevelSeam.h"

namespace engine {
class Body2D;
}  // namespace engine

class CreepHero : public engine::Component, public LevelHero, public engine::PausesOnFocusLoss {
public:
  engine::Handle<engine::Body2D> rb;
  float movespeed = 2;
  float movespeedstop = 0;
  float jumpheight = 6;
  bool stopplayer = false;
  int32_t crystals = 0;
  engine::Handle<engine::Transform> groundCheck;
  float groundCheckRadius = 0.1f;
  engine::LayerMask whatIsGround;
  engine::Vec3 respawnPosition;
  bool knockFromRight = false;
  float knockbackForce = 0;
  float knockbackLength = 0;
  engine::Handle<engine::Object> howtoPageLoad;
  engine::Vec3 userDirection{0, 1, 0};

  void knockbackPlayer() override;
  void howtoPageFun();
  // Losing the window's focus opens the how-to-play page, the kit's pause.
  bool pauseForFocusLoss() override;
  void howtoPausePlay();

  void onFixedUpdate() override;

  engine::Component& heroComponent() override { return *this; }
  void drainEnergy(float) override {}

  bool grounded() const { return onGround; }
  float knockbackLeft() const { return knockbackCounter; }

  // The scene fields of a hero `T`, in the order of his scenes, with his own
  // two relay switches (held right, held left) in their place among them.
  template <class T>
  static engine::TypeBuilder<T>& describeFields(engine::TypeBuilder<T>& t, const char* rightName, bool T::*right,
                                                const char* leftName, bool T::*left) {
    return t.field("rb", &T::rb)
        .field("movespeed", &T::movespeed)
        .field("movespeedstop", &T::movespeedstop)
        .field("jumpheight", &T::jumpheight)
        .field(rightName, right)
        .field(leftName, left)
        .field("stopplayer", &T::stopplayer)
        .field("crystals", &T::crystals)
        .field("groundCheck", &T::groundCheck)
        .field("groundCheckRadius", &T::groundCheckRadius)
        .field("whatIsGround", &T::whatIsGround)
        .field("respawnPosition", &T::respawnPosition)
        .field("knockFromRight", &T::knockFromRight)
        .field("knockbackForce", &T::knockbackForce)
        .field("knockbackLength", &T::knockbackLength)
        .field("howtoPageLoad", &T::howtoPageLoad);
  }

protected:
  // The keys' or pad's share of a frame that moves him `step` aside: left
  // pushes the body, right slides him, Space jumps from the ground, heard.
  void steerAndJump(float step);

  bool onGround = false;
  float knockbackCounter = 0;

private:
  JumpSounds jumpSounds_;
};
