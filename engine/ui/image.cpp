/*
 * Paints a sprite, or a plain fill without one, in the graphic's tinted colour. The size is kept
 * in the UiRect beside it, not in the image itself.
 */
#include "engine/ui/image.h"

#include "engine/core/object.h"
#include "engine/render/painter.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_rect.h"

namespace engine {

namespace {

const Registration<Image> kRegistered("Image", [](auto& t) {
  t.field("sprite", &Image::sprite)
      .field("color", static_cast<Color Image::*>(&Image::color))
      .field("raycastTarget", static_cast<bool Image::*>(&Image::raycastTarget))
      .field("preserveAspect", &Image::preserveAspect);
});

}  // namespace

void Image::setSize(Vec2 size) {
  UiRect* r = rect();
  if (!r) r = &object().addComponent<UiRect>();
  r->setSize(size);
}

Vec2 Image::size() const {
  UiRect* r = rect();
  return r ? r->size() : Vec2{};
}

void Image::paint(Painter& painter, const Rect& screen, float) {
  Color c = drawColor();
  // Leaving here on an empty rectangle also keeps the division by dst.h below from meeting a zero.
  if (c.a <= 0 || screen.w <= 0 || screen.h <= 0) return;
  Sprite* s = sprite.get();
  if (!s) {
    painter.fillRect(screen, c);
    return;
  }
  Rect dst = screen;
  if (preserveAspect && s->size().x > 0 && s->size().y > 0) {
    float aspect = s->size().x / s->size().y;
    // A 100x50 sprite (aspect 2) in a 300x100 rectangle: 3 is above 2, so the width becomes 200
    // and x moves right by 50.
    if (dst.w / dst.h > aspect) {
      float w = dst.h * aspect;
      dst.x += (dst.w - w) * 0.5f;
      dst.w = w;
    } else {
      float h = dst.w / aspect;
      dst.y += (dst.h - h) * 0.5f;
      dst.h = h;
    }
  }
  painter.drawSprite(*s, dst, c);
}

}  // namespace engine
