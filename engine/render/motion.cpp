/*
 * Moves objects and texture offsets by the time passed since the last frame. The orbit takes its
 * centre in onStart, which must therefore run before the first update.
 */
#include "engine/render/motion.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {

const Registration<Orbit> kOrbitReg("Orbit", [](auto& t) {
  t.field("radius", &Orbit::radius).field("degreesPerSecond", &Orbit::degreesPerSecond);
});

const Registration<TextureScroll> kScrollReg("TextureScroll", [](auto& t) { t.field("speed", &TextureScroll::speed); });

// Floor rounds down, so negative values wrap as well: -0.25 becomes 0.75.
float wrap01(float v) { return v - std::floor(v); }

}  // namespace

void Orbit::onStart() {
  // The start position is the centre; begin on the circle's right side.
  centre_ = transform().position();
  transform().setPosition(centre_ + Vec3{radius, 0, 0});
}

void Orbit::onUpdate() {
  // Kept within one turn, so the angle does not lose precision as it adds up.
  angle_ = std::fmod(angle_ + degreesPerSecond * time().deltaTime, 360.0f);
  float a = angle_ * kDegToRad;
  transform().setPosition(centre_ + Vec3{std::cos(a) * radius, std::sin(a) * radius, 0});
}

void TextureScroll::onUpdate() {
  auto* r = getComponent<Renderer>();
  Material* m = r ? r->material() : nullptr;
  if (!m) return;
  Vec2 o = m->mainTextureOffset + speed * time().deltaTime;
  m->mainTextureOffset = {wrap01(o.x), wrap01(o.y)};
}

}  // namespace engine
