// A UI image: a sprite stretched over its layout rectangle, or a plain colour
// when it has no sprite. Hearts change their sprite, bars their colour and size.
#pragma once

#include "engine/core/registry.h"
#include "engine/ui/graphic.h"

namespace engine {

class Sprite;

class Image : public Graphic {
public:
  Asset<Sprite> sprite;
  // Keeps the sprite's aspect inside the rectangle instead of stretching.
  bool preserveAspect = false;

  void setSprite(Asset<Sprite> s) { sprite = std::move(s); }
  const std::string& spriteName() const { return sprite.name; }
  void setColor(Color c) { color = c; }
  // Sets the layout rectangle's size in canvas units (adds one if missing).
  void setSize(Vec2 size);
  Vec2 size() const;

  void paint(Painter& painter, const Rect& screenRect, float scaleFactor) override;
};

}  // namespace engine
