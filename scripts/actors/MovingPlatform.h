// A platform shuttling between two way points at a steady speed, moved by its
// 2D rigid body so that whoever stands on it is carried along.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class Body2D;
}

class MovingPlatform : public engine::Component {
public:
  engine::Handle<engine::Transform> platform;
  engine::Handle<engine::Transform> startTransform;
  engine::Handle<engine::Transform> endTransform;
  float platformSpeed = 0;

  void onCreate() override;
  void onFixedUpdate() override;

  void SetDestination(engine::Transform* dest);

  engine::Vec3 heading() const { return direction; }
  engine::Transform* currentDestination() const { return destination.get(); }

private:
  engine::Vec3 direction;
  engine::Handle<engine::Transform> destination;
};
