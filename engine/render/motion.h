// Small movers for demonstration scenes and tests: Orbit circles its object
// around where it started; TextureScroll moves its renderer's shared material
// offset at a steady speed (wrapped into 0..1).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Orbit : public Component {
public:
  float radius = 1;
  float degreesPerSecond = 90;

  void onStart() override;
  void onUpdate() override;

private:
  Vec3 centre_;
  float angle_ = 0;
};

class TextureScroll : public Component {
public:
  Vec2 speed{0.1f, 0};

  void onUpdate() override;
};

}  // namespace engine
