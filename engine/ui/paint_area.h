// A UI element that shows a pixel canvas over its layout rectangle and turns
// screen points into the canvas's pixels, so a scene can be painted on with
// the mouse, a finger or a cursor. The canvas is made when first asked for,
// `pixelsWide` x `pixelsHigh` on `paper`, and shown as large as fits in the
// rectangle with its own shape kept (square pixels on any screen).
#pragma once

#include <memory>
#include <optional>

#include "engine/core/registry.h"
#include "engine/render/pixel_canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

class PaintArea : public Graphic {
public:
  int pixelsWide = 640;
  int pixelsHigh = 360;
  Color paper = Color::white();

  PixelCanvas& canvas();
  // The canvas pixel under a screen point (y down), or nothing when the point
  // is off the element.
  std::optional<Vec2> toCanvas(Vec2 screenPoint) const;
  // Where the canvas shows on the screen (pixels, y down): centred in the
  // layout rectangle, as large as fits with the canvas's shape.
  Rect canvasScreenRect() const;

  void paint(Painter& painter, const Rect& screenRect, float scaleFactor) override;

private:
  Vec2 canvasSize() const;

  std::unique_ptr<PixelCanvas> canvas_;
};

}  // namespace engine
