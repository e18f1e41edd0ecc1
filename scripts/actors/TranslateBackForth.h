// A linear ping-pong between two points relative to the parent, with a rest
// at each end; frozen axes stay where the start-up found them.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"

class TranslateBackForth : public engine::Component {
public:
  engine::Vec3 pos1{0, 0, 0};
  engine::Vec3 pos2{4, 4, 4};
  float lerpTime = 1;
  float waitTime = 0;
  bool freezeX = false;
  bool freezeY = false;
  bool freezeZ = false;
  engine::Vec3 nPos1;
  engine::Vec3 nPos2;
  bool useUnscaledTime = false;

  void onEnable() override;

  // Puts the object at pos1, lets the scene settle, then works out the end points.
  engine::Routine StartUp();
  // One cycle: out, rest, back, rest; then a fresh cycle.
  engine::Routine Move();

private:
  float timer = 0;
};
