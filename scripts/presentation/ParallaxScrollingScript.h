// Scrolls the shared material of its object's renderer sideways with the game
// clock, so every background drawn with that material moves together.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class Material;
}

class ParallaxScrollingScript : public engine::Component {
public:
  float scrollSpeed = 0;  // texture widths per second

  void onCreate() override;
  void onUpdate() override;
  void onDisable() override;

  engine::Vec2 saved() const { return savedOffset; }

private:
  std::shared_ptr<engine::Material> material;
  engine::Vec2 savedOffset;
};
