// The layout rectangle of a UI element: anchored into its parent's rectangle
// (anchorMin/anchorMax in 0..1 of the parent), offset by anchoredPosition from
// the anchor reference point, sized by sizeDelta beyond the anchors, turned
// around pivot. Canvas units are y-up with (0,0) at the canvas's lower left.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Canvas;

class UiRect : public Component {
public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{0, 0};

  // The rectangle in canvas units (x, y = lower left corner, y up), with the
  // parents' rectangles laid out first. The object's local scale (x, y)
  // scales it around the pivot, so popups can grow and shrink.
  Rect canvasRect() const;
  // The rectangle in screen pixels (x, y = top left corner, y down) as drawn
  // and as hit-tested.
  Rect screenRect() const;
  // The rectangle's size in canvas units (after anchors, before scale).
  Vec2 size() const;
  // Sets sizeDelta so that the rectangle has `size` (anchors kept).
  void setSize(Vec2 size);
  // Fills the parent: anchors at the corners, no size beyond them.
  void stretch();

  // The canvas this rectangle belongs to (nearest Canvas above or on it).
  Canvas* canvas() const;

  // Pure layout of one rectangle inside a parent rectangle (canvas units).
  static Rect layout(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 sizeDelta,
                     Vec2 anchoredPosition, Vec2 scale = {1, 1});
};

}  // namespace engine
