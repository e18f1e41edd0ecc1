#include "presentation/KeepViewWidth.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/render/camera.h"

namespace {
engine::Registration<KeepViewWidth> registration("KeepViewWidth", [](auto& t) {
  t.field("minWidth", &KeepViewWidth::minWidth).field("maxZoom", &KeepViewWidth::maxZoom);
});
}  // namespace

void KeepViewWidth::onCreate() {
  auto* camera = getComponent<engine::Camera>();
  if (!camera || !camera->orthographic) return;
  baseSize_ = camera->orthographicSize;
  baseScale_ = transform().localScale();
  fit();
}

// Checked every frame, before the followers on the same object place the
// view: a window can be turned or resized at any time.
void KeepViewWidth::onUpdate() { fit(); }

void KeepViewWidth::fit() {
  auto* camera = getComponent<engine::Camera>();
  if (!camera || baseSize_ <= 0 || minWidth <= 0) return;
  const float width = 2 * baseSize_ * camera->aspect();
  const float zoom = width > 0 ? std::clamp(minWidth / width, 1.0f, std::max(1.0f, maxZoom)) : 1.0f;
  if (zoom == zoom_ && camera->orthographicSize == baseSize_ * zoom) return;
  zoom_ = zoom;
  camera->orthographicSize = baseSize_ * zoom;
  transform().setLocalScale({baseScale_.x * zoom, baseScale_.y * zoom, baseScale_.z});
}
