// The screen-space overlay that holds the UI: a root of layout rectangles
// drawn over the world, scaled from a reference resolution to the screen.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class CanvasScaler;
class UiRect;

class Canvas : public Component {
public:
  // Canvases draw in this order (higher on top); ties keep creation order.
  int sortingOrder = 0;

  // Canvas units per screen pixel are 1 / scaleFactor(); without a scaler the
  // canvas is the screen in pixels.
  float scaleFactor() const;
  // Size of the canvas in its own units for the current screen.
  Vec2 size() const;
  // Reference resolution of the scaler on this object (the screen size without one).
  Vec2 referenceResolution() const;
  CanvasScaler* scaler() const;
};

// Scales a canvas so that a layout made for `referenceResolution` fits any
// screen: the scale matches the width (0), the height (1) or a blend of the two
// taken in log space, so that halfway between means "the geometric mean".
class CanvasScaler : public Component {
public:
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0;

  float scaleFactorFor(Vec2 screen) const;
  // The blend itself, for tests and tools.
  static float scaleFactor(Vec2 screen, Vec2 reference, float match);
};

}  // namespace engine
