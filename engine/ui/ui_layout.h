// Internal: the top-down layout pass shared by rectangles, drawing and hit
// testing. A frame maps an element's local canvas units to the canvas (each
// level may scale around its pivot); screen pixels follow from the canvas.
#pragma once

#include "engine/core/math.h"

namespace engine {

class Canvas;
class Engine;
class Object;
class UiRect;

struct UiFrame {
  Rect local;          // the element's rectangle in its own (parent's) units
  Vec2 scale{1, 1};    // local units -> canvas units
  Vec2 offset{0, 0};

  Vec2 toCanvas(Vec2 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y}; }
  Rect canvasRect() const {
    Vec2 a = toCanvas({local.x, local.y});
    return {a.x, a.y, local.w * scale.x, local.h * scale.y};
  }
};

// The whole canvas (or the screen in pixels when `canvas` is null).
UiFrame rootFrame(const Canvas* canvas, Engine* engine);
// The frame of `obj` inside its parent's frame: laid out by its UiRect, or
// filling the parent when it has none.
UiFrame childFrame(const UiFrame& parent, const Object& obj);
// Canvas units (y up) to screen pixels (y down).
Rect canvasToScreen(const Rect& r, Vec2 canvasSize, float scaleFactor);
// The frame of any object, walking up to its canvas.
UiFrame frameOf(const Object& obj, const Canvas** canvasOut = nullptr);

}  // namespace engine
