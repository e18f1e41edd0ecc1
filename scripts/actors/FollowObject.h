// Keeps an object on a target's x and y, at most one unit closer per frame,
// on the z = 0 plane.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

class FollowObject : public engine::Component {
public:
  engine::Handle<engine::Transform> targ;

  void onUpdate() override;
};
