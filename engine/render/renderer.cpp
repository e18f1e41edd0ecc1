/*
 * Maps world points to pixels in one camera's part of the target, and resolves a renderer's
 * sorting layer and material name. A WorldView copies the camera's placement and lens when built,
 * so moving the camera later does not affect it. toPixel, projection and pixelsPerUnit repeat the
 * same half-height sums and must change together.
 */
#include "engine/render/renderer.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/render.h"

namespace engine {

WorldView::WorldView(Painter& p, const Camera& c, int targetWidth, int targetHeight)
    : painter(p), camera(c) {
  Transform& t = c.transform();
  Quat q = t.rotation();
  pos_ = t.position();
  right_ = q * Vec3{1, 0, 0};
  up_ = q * Vec3{0, 1, 0};
  forward_ = q * Vec3{0, 0, 1};
  targetW_ = static_cast<float>(targetWidth);
  targetH_ = static_cast<float>(targetHeight);
  rect_ = c.rect;
  float ph = targetH_ * rect_.h;
  aspect_ = ph > 0 ? targetW_ * rect_.w / ph : 1.0f;
  tanHalf_ = std::tan(c.fieldOfView * 0.5f * kDegToRad);
  ortho_ = c.orthographic;
  size_ = c.orthographicSize;
}

float WorldView::depthOf(Vec3 world) const { return (world - pos_).dot(forward_); }

Vec2 WorldView::toPixel(Vec3 world) const {
  Vec3 d = world - pos_;
  float x = d.dot(right_), y = d.dot(up_);
  float hh = size_;
  // In perspective, depth is held to at least 0.001, so points level with or behind the camera
  // never divide by zero.
  if (!ortho_) hh = std::max(d.dot(forward_), 1e-3f) * tanHalf_;
  float vx = x / (2 * hh * aspect_) + 0.5f, vy = y / (2 * hh) + 0.5f;
  // Rows count downwards, hence the subtraction: orthographic size 5 on a full 720 pixel target
  // puts a point 5 above the camera at vy 1, row 0.
  return {(rect_.x + vx * rect_.w) * targetW_, targetH_ - (rect_.y + vy * rect_.h) * targetH_};
}

WorldView::Projection WorldView::projection() const {
  // toPixel's sums gathered: x / (2 hh aspect) * rect.w * W, and alike for y.
  const float hh = ortho_ ? size_ : tanHalf_;
  return {pos_,
          right_,
          up_,
          forward_,
          (rect_.x + 0.5f * rect_.w) * targetW_,
          targetH_ - (rect_.y + 0.5f * rect_.h) * targetH_,
          rect_.w * targetW_ / (2 * hh * aspect_),
          rect_.h * targetH_ / (2 * hh),
          !ortho_};
}

float WorldView::pixelsPerUnit(Vec3 near) const {
  float hh = ortho_ ? size_ : std::max(depthOf(near), 1e-3f) * tanHalf_;
  return hh > 0 ? targetH_ * rect_.h / (2 * hh) : 0;
}

int Renderer::sortingLayerID() const {
  Render* r = Render::of(engine());
  if (!r) return 0;
  int i = r->sortingLayerIndex(sortingLayerName);
  // With "Default" missing too, the -1 is raised to 0, the first layer.
  return i >= 0 ? i : std::max(r->sortingLayerIndex("Default"), 0);
}

bool sortingLayerKnown(Engine* e, const std::string& name) {
  Render* r = e ? Render::of(*e) : nullptr;
  return !r || r->sortingLayerIndex(name) >= 0;
}

void Renderer::setSharedMaterial(std::shared_ptr<Material> m, std::string name) {
  sharedMaterial.ptr = std::move(m);
  // Reads the pointer stored just above, since `m` has already been moved from.
  sharedMaterial.name = name.empty() && sharedMaterial.ptr ? sharedMaterial.ptr->name : std::move(name);
}

}  // namespace engine
