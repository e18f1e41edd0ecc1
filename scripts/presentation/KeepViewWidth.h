// Keeps a side view at least `minWidth` world units across. On a screen
// narrower than the levels were laid out for (a phone held upright) the
// camera's orthographic view grows until it is that wide, up to `maxZoom`
// times its scene's size (beyond it a level would show under its ground or
// over its sky), and the object's
// scale grows with it so the backdrop parented to the camera still fills the
// view; on wider screens the camera keeps the size its scene gave it. What
// lies ahead of the hero then comes into view about as early as it does on a
// wide screen.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

class KeepViewWidth : public engine::Component {
public:
  // World units the view keeps across at the least (0 leaves the camera as it is).
  float minWidth = 0;
  // The most the view grows, as a multiple of its scene's size.
  float maxZoom = 2;

  void onCreate() override;
  void onUpdate() override;

  // How many times its scene's size the view is drawn at on the current screen.
  float zoomOut() const { return zoom_; }

private:
  void fit();

  float baseSize_ = 0;
  engine::Vec3 baseScale_{1, 1, 1};
  float zoom_ = 1;
};
