/*
 * Chooses once, at start, how the canvas scaler weighs width against height, from the screen's
 * aspect ratio.
 */
#include "menus/AutoCanvasScalar.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/render/render.h"
#include "engine/ui/canvas.h"

namespace {

constexpr float kWide = 16.0f / 9.0f;
constexpr float kWideMatch = 0.38f;

engine::Registration<AutoCanvasScalar> registration("AutoCanvasScalar", [](auto&) {});

}  // namespace

float AutoCanvasScalar::matchFor(float width, float height) {
  float aspect = width / height;
  // 1920 by 1080 is exactly 16:9 and gives 0.38; 1024 by 768, about 1.33, gives 0.
  return aspect >= kWide ? kWideMatch : 0.0f;
}

void AutoCanvasScalar::onStart() {
  scalar = getComponent<engine::CanvasScaler>();
  if (!scalar) return;
  engine::Render* render = engine::Render::of(engine());
  // Without a renderer the 1280 by 720 fallback counts as wide.
  float w = render ? static_cast<float>(render->width()) : 1280.0f;
  float h = render ? static_cast<float>(render->height()) : 720.0f;
  scalar->matchWidthOrHeight = matchFor(w, h);
}
