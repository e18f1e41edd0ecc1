/*
 * Shows a pixel canvas inside a layout rectangle and maps screen points back onto it. Painting and
 * toCanvas() both use canvasScreenRect(), so a point lands on the pixel that is drawn there.
 */
#include "engine/ui/paint_area.h"

#include <algorithm>

#include "engine/render/painter.h"
#include "engine/ui/ui_rect.h"

namespace engine {

namespace {

const Registration<PaintArea> kRegistered("PaintArea", [](auto& t) {
  t.field("pixelsWide", &PaintArea::pixelsWide)
      .field("pixelsHigh", &PaintArea::pixelsHigh)
      .field("paper", &PaintArea::paper)
      .field("color", static_cast<Color PaintArea::*>(&PaintArea::color))
      .field("raycastTarget", static_cast<bool PaintArea::*>(&PaintArea::raycastTarget));
});

// Big enough for any screen's drawing board, small enough to stay cheap.
constexpr int kLargestSide = 4096;

}  // namespace

// The size and paper are read once, when the canvas is made; later changes to those fields do not
// alter it.
PixelCanvas& PaintArea::canvas() {
  if (!canvas_)
    canvas_ = std::make_unique<PixelCanvas>(std::clamp(pixelsWide, 1, kLargestSide),
                                            std::clamp(pixelsHigh, 1, kLargestSide), paper);
  return *canvas_;
}

// Uses the same limits as canvas(), so points can be mapped before the canvas exists. Sides of at
// least 1 keep the divisions in canvasScreenRect() from meeting a zero.
Vec2 PaintArea::canvasSize() const {
  if (canvas_) return {static_cast<float>(canvas_->width()), static_cast<float>(canvas_->height())};
  return {static_cast<float>(std::clamp(pixelsWide, 1, kLargestSide)),
          static_cast<float>(std::clamp(pixelsHigh, 1, kLargestSide))};
}

Rect PaintArea::canvasScreenRect() const {
  UiRect* r = rect();
  if (!r) return {};
  Rect s = r->screenRect();
  if (s.w <= 0 || s.h <= 0) return {};
  Vec2 c = canvasSize();
  // A 640x360 canvas in a 1280x1000 rectangle takes the smaller of 2 and 2.78, shows at 1280x720
  // and leaves 140 pixels above and below.
  const float scale = std::min(s.w / c.x, s.h / c.y);
  const float w = c.x * scale, h = c.y * scale;
  return {s.x + (s.w - w) * 0.5f, s.y + (s.h - h) * 0.5f, w, h};
}

std::optional<Vec2> PaintArea::toCanvas(Vec2 p) const {
  Rect s = canvasScreenRect();
  if (s.w <= 0 || s.h <= 0 || !s.contains(p)) return std::nullopt;
  Vec2 c = canvasSize();
  return Vec2{(p.x - s.x) / s.w * c.x, (p.y - s.y) / s.h * c.y};
}

void PaintArea::paint(Painter& painter, const Rect&, float) {
  PixelCanvas& c = canvas();
  painter.drawPixels(c, canvasScreenRect(), drawColor());
}

}  // namespace engine
