// Aiming through the screen: a 3D ray cast from a camera through a screen
// point (pixels from the bottom-left), as the archery bows aim.
// Header-only so that the physics module does not depend on drawing.
#pragma once

#include "engine/physics/physics3d.h"
#include "engine/render/camera.h"

namespace engine {

// Casts the camera's ray through `screenPoint`; `ray` (if given) receives the
// ray whether or not it struck anything.
inline bool raycastFromCamera(Physics3D& physics, const Camera& camera, Vec2 screenPoint, float maxDistance,
                              RaycastHit3D& hit, CameraRay* ray = nullptr) {
  CameraRay r = camera.screenPointToRay(screenPoint);
  if (ray) *ray = r;
  return physics.raycast(r.origin, r.direction, maxDistance, hit);
}

}  // namespace engine
