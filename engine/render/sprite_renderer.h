// World sprites: a sprite asset placed at its object's position, rotated and
// scaled with it (a negative scale mirrors), tinted with `color`. QuadRenderer
// fills a rectangle with its material's scrolling, repeating picture (the
// scrolled backgrounds).
#pragma once

#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteRenderer : public Renderer {
public:
  Asset<Sprite> sprite;
  Color color = Color::white();
  bool flipX = false;
  bool flipY = false;

  void setSprite(std::shared_ptr<Sprite> s, std::string name = {});
  // The four world corners of the drawn picture (top-left, top-right,
  // bottom-right, bottom-left), flips applied.
  void worldCorners(Vec3 out[4]) const;

  void draw(const WorldView& view) override;
};

class QuadRenderer : public Renderer {
public:
  Vec2 size{1, 1};  // world units before the object's scale, centred on the object
  Color color = Color::white();

  void worldCorners(Vec3 out[4]) const;
  void draw(const WorldView& view) override;
};

}  // namespace engine
