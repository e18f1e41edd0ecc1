/*
 * Works out where flat pictures sit in the world and hands them to the painter. Both renderers
 * build four corners in object space, carry them through the transform, project them with the view
 * and then paint. Corners run top-left, top-right, bottom-right, bottom-left, and the painting
 * calls rely on that order.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/core/engine.h"
#include "engine/render/painter.h"

namespace engine {

namespace {

const Registration<SpriteRenderer> kSpriteRendererReg("SpriteRenderer", [](auto& t) {
  describeRenderer(t);
  t.field("sprite", &SpriteRenderer::sprite)
      .field("color", &SpriteRenderer::color)
      .field("flipX", &SpriteRenderer::flipX)
      .field("flipY", &SpriteRenderer::flipY);
});

const Registration<QuadRenderer> kQuadRendererReg("QuadRenderer", [](auto& t) {
  describeRenderer(t);
  t.field("size", &QuadRenderer::size).field("color", &QuadRenderer::color);
});

Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

// The pointer is stored first because the fallback name is read from it: an empty `name` takes the
// sprite's own, while a null sprite with no name leaves the name empty.
void SpriteRenderer::setSprite(std::shared_ptr<Sprite> s, std::string name) {
  sprite.ptr = std::move(s);
  sprite.name = name.empty() && sprite.ptr ? sprite.ptr->name() : std::move(name);
}

void SpriteRenderer::worldCorners(Vec3 out[4]) const {
  Vec2 size = sprite ? sprite->size() : Vec2{1, 1};
  Vec2 pivot = sprite ? sprite->pivot() : Vec2{0.5f, 0.5f};
  float left = -pivot.x * size.x, right = (1 - pivot.x) * size.x;
  // The pivot lands on the object's origin. A 4 x 2 sprite with pivot (0.25, 0) spans x from -1 to
  // 3 and y from 0 to 2; flipX then turns left into 1 and right into -3.
  float bottom = -pivot.y * size.y, top = (1 - pivot.y) * size.y;
  // Flips mirror the picture about its pivot.
  if (flipX) left = -left, right = -right;
  if (flipY) bottom = -bottom, top = -top;
  const Transform& t = transform();
  out[0] = t.transformPoint({left, top, 0});
  out[1] = t.transformPoint({right, top, 0});
  out[2] = t.transformPoint({right, bottom, 0});
  out[3] = t.transformPoint({left, bottom, 0});
}

void SpriteRenderer::draw(const WorldView& view) {
  if (!sprite) return;
  Vec3 w[4];
  worldCorners(w);
  Vec2 q[4];
  for (int i = 0; i < 4; ++i) q[i] = view.toPixel(w[i]);
  Color tint = color;
  // A material's colour multiplies the tint channel by channel, so white changes nothing.
  if (Material* m = material()) tint = multiply(tint, m->color);
  view.painter.drawSpriteQuad(*sprite.get(), q, tint);
}

void QuadRenderer::worldCorners(Vec3 out[4]) const {
  float hx = size.x / 2, hy = size.y / 2;
  const Transform& t = transform();
  out[0] = t.transformPoint({-hx, hy, 0});
  out[1] = t.transformPoint({hx, hy, 0});
  out[2] = t.transformPoint({hx, -hy, 0});
  out[3] = t.transformPoint({-hx, -hy, 0});
}

void QuadRenderer::draw(const WorldView& view) {
  Vec3 w[4];
  worldCorners(w);
  Vec2 q[4];
  for (int i = 0; i < 4; ++i) q[i] = view.toPixel(w[i]);
  Material* m = material();
  if (!m || !m->texture) {
    std::vector<PaintVertex> vs{{q[0], color, {}}, {q[1], color, {}}, {q[2], color, {}}, {q[3], color, {}}};
    // The two triangles share the diagonal from top-left to bottom-right.
    view.painter.fillTriangles(vs, {0, 1, 2, 0, 2, 3});
    return;
  }
  view.painter.drawTiledQuad(*m->texture, q, m->mainTextureScale, m->mainTextureOffset, multiply(color, m->color));
}

}  // namespace engine
