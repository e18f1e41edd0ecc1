// Cameras: what part of the world the screen shows. Orthographic by default
// (orthographicSize = half the view height in world units), y up, looking
// along +z from its position; perspective on request. Cameras draw in order
// of `depth`, each clearing with its background colour first.
//
// Coordinates: viewport points run from (0, 0) at the bottom-left to (1, 1)
// at the top-right of the camera's view, z = depth in front of the camera in
// world units. Screen points are pixels from the bottom-left, z likewise.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

// A half line from the camera through a screen point.
struct CameraRay {
  Vec3 origin;
  Vec3 direction;  // unit length
  Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClear { SolidColor, Nothing };

class Camera : public Component {
public:
  bool orthographic = true;
  float orthographicSize = 5;
  float fieldOfView = 60;  // vertical, degrees (perspective)
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;         // lower depths draw first
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  CameraClear clearFlags = CameraClear::SolidColor;
  // Part of the screen this camera draws into, in viewport units.
  Rect rect{0, 0, 1, 1};
  // Layers this camera draws (all by default).
  LayerMask cullingMask{0xffffffffu};

  // The enabled camera on the active object tagged "MainCamera" in `e`, or null.
  static Camera* main(Engine& e);

  // Size of the target in pixels (the window, the offscreen picture, or
  // 1280x720 when nothing is drawn), times `rect`.
  float pixelWidth() const;
  float pixelHeight() const;
  float aspect() const;

  Vec3 worldToViewportPoint(Vec3 world) const;
  Vec3 viewportToWorldPoint(Vec3 viewport) const;
  Vec3 worldToScreenPoint(Vec3 world) const;
  Vec3 screenToWorldPoint(Vec3 screen) const;
  Vec3 viewportToScreenPoint(Vec3 viewport) const;
  Vec3 screenToViewportPoint(Vec3 screen) const;
  CameraRay viewportPointToRay(Vec2 viewport) const;
  CameraRay screenPointToRay(Vec2 screen) const;

  // World velocity of the camera over the last frame (units per second).
  Vec3 velocity() const { return velocity_; }

  // Pixel position (top-left origin, y down) of a world point on the target.
  Vec2 worldToPixel(Vec3 world) const;
  // World units per pixel at a depth (orthographic: the same everywhere).
  float unitsPerPixel(float atDepth) const;

  void onEnable() override;

private:
  friend class Render;
  void trackVelocity(float dt);
  Vec3 lastPosition_;
  bool hasLast_ = false;
  Vec3 velocity_;
};

}  // namespace engine
