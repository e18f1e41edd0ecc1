// Movers that walk along their own x axis at a steady speed, forever: the
// scenery scroller StraightMove and the walking enemies EnmmyMoveLeft and
// EnmmyMoveRight. One class template over a traits table; each member is a
// type of its own in the registry.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

template <class Traits>
class StraightMover : public engine::Component {
public:
  float speed = Traits::defaultSpeed;

  void onUpdate() override {
    transform().translate({Traits::sign * speed * time().deltaTime, 0, 0}, engine::Space::Self);
  }
};

// Note the enemies' names: "Left" walks toward its own +x, "Right" toward -x.
struct StraightMoveTraits {
  static constexpr const char* name = "StraightMove";
  static constexpr float sign = -1;
  static constexpr float defaultSpeed = 1;
};
struct EnmmyMoveLeftTraits {
  static constexpr const char* name = "EnmmyMoveLeft";
  static constexpr float sign = 1;
  static constexpr float defaultSpeed = 5;
};
struct EnmmyMoveRightTraits {
  static constexpr const char* name = "EnmmyMoveRight";
  static constexpr float sign = -1;
  static constexpr float defaultSpeed = 5;
};

using StraightMove = StraightMover<StraightMoveTraits>;
using EnmmyMoveLeft = StraightMover<EnmmyMoveLeftTraits>;
using EnmmyMoveRight = StraightMover<EnmmyMoveRightTraits>;
