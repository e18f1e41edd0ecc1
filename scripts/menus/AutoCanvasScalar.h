// Fits the menus to the screen's shape: wide screens (16:9 and wider) blend
// the canvas scale towards the height, narrower ones match the width so that
// nothing is cut off at the sides.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class CanvasScaler;
}

class AutoCanvasScalar : public engine::Component {
public:
  engine::Handle<engine::CanvasScaler> scalar;

  void onStart() override;

  // The match between width (0) and height (1) for a screen of this size.
  static float matchFor(float width, float height);
};
