// A follower that glides after its target with a critically damped smoothing,
// keeping an offset that is mirrored while a camera on the target stands or
// moves left.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
}

class SmoothFollowYo : public engine::Component {
public:
  engine::Handle<engine::Transform> target;
  float smoothDampTime = 0.2f;
  // The follower's own transform (this hides Component::transform() inside the class).
  engine::Handle<engine::Transform> transform;
  engine::Vec3 cameraOffset;
  bool usePhysicsStep = false;

  void onCreate() override;
  void onFixedUpdate() override;
  void onLateUpdate() override;

  // One follow step with the current frame (or physics step) time.
  void updateCameraPosition();

  engine::Vec3 smoothDampVelocity() const { return _smoothDampVelocity; }

private:
  engine::Handle<engine::Camera> _playerController;
  engine::Vec3 _smoothDampVelocity;
};
