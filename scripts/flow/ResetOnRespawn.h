// Remembers the start pose of its object and can put it back (and stop its body).
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class Body2D;
}

class ResetOnRespawn : public engine::Component {
public:
  engine::Vec3 startPos;
  engine::Quat startRotation;
  engine::Vec3 startLocalScale{1, 1, 1};
  engine::Handle<engine::Body2D> myrigidbody;

  void onStart() override;
  void ResetObject();
};
