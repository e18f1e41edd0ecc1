// Trails: the path an object moved along in the last `time` seconds (scaled
// time), drawn as a band narrowing from startWidth to endWidth and fading from
// startColor to endColor. Points are taken after every frame's updates.
#pragma once

#include <deque>

#include "engine/render/renderer.h"

namespace engine {

class TrailRenderer : public Renderer {
public:
  float time = 0.5f;
  float startWidth = 0.2f;
  float endWidth = 0;
  Color startColor = Color::white();
  Color endColor{1, 1, 1, 0};
  float minVertexDistance = 0.05f;
  bool emitting = true;

  struct Point {
    Vec3 position;
    double born = 0;
  };
  const std::deque<Point>& points() const { return points_; }
  int positionCount() const { return static_cast<int>(points_.size()); }
  void clear() { points_.clear(); }

  // Takes the object's current position (the drawing subsystem calls it each frame).
  void sample();
  void onEnable() override;
  void draw(const WorldView& view) override;

private:
  std::deque<Point> points_;
};

}  // namespace engine
