// Draws the posed shapes of the skeleton player on the same object, mirrored
// by a negative scale of the object. An object with a skeleton player and no
// SkeletonRenderer is still drawn, with the player's own sorting layer and order.
#pragma once

#include "engine/render/renderer.h"

namespace engine {

class SkeletonAnimation;

class SkeletonRenderer : public Renderer {
public:
  Color color = Color::white();  // multiplies every shape's colour

  void draw(const WorldView& view) override;
};

// Fills a skeleton player's shapes (what SkeletonRenderer does), for players without one.
void drawSkeleton(const WorldView& view, const SkeletonAnimation& skeleton, Color tint);

}  // namespace engine
