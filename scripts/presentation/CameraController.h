// The viewport followers: on the camera's object, they keep the followed
// object (the hero) at a fixed viewport point, 20 % of the view's width from
// the left and at a height that differs by member, landing on it every frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Camera;
}

// Each member of the family: its registered name and the viewport point it
// holds its target at.
struct CameraControllerTraits {
  static constexpr const char* name = "CameraController";
  static constexpr float viewportX = 0.2f;
  static constexpr float viewportY = 0.5f;
};
struct CameraControllerkidsTraits {
  static constexpr const char* name = "CameraControllerkids";
  static constexpr float viewportX = 0.2f;
  static constexpr float viewportY = 0.4f;
};
struct CameraControllermavlaTraits {
  static constexpr const char* name = "CameraControllermavla";
  static constexpr float viewportX = 0.2f;
  static constexpr float viewportY = 0.2f;
};
// The climbing and crawling levels run upward: the view keeps its column and
// holds the hero centred, a third of the way up, with the way ahead in view.
struct CameraControllerUpTraits {
  static constexpr const char* name = "CameraControllerUp";
  static constexpr float viewportX = 0.5f;
  static constexpr float viewportY = 0.3f;
  static constexpr bool holdsColumn = true;
};

template <class TraitsT>
class ViewportFollower : public engine::Component {
public:
  using Traits = TraitsT;
  engine::Handle<engine::Transform> target;

  void onUpdate() override;

  engine::Vec3 smoothingVelocity() const { return velocity; }

private:
  engine::Camera* viewCamera() const;

  engine::Vec3 velocity{0, 0, 0};
};

using CameraController = ViewportFollower<CameraControllerTraits>;
using CameraControllerkids = ViewportFollower<CameraControllerkidsTraits>;
using CameraControllermavla = ViewportFollower<CameraControllermavlaTraits>;
using CameraControllerUp = ViewportFollower<CameraControllerUpTraits>;

extern template class ViewportFollower<CameraControllerTraits>;
extern template class ViewportFollower<CameraControllerkidsTraits>;
extern template class ViewportFollower<CameraControllermavlaTraits>;
extern template class ViewportFollower<CameraControllerUpTraits>;
