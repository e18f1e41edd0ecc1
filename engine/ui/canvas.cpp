/*
 * Turns the screen size into the scale and size of a canvas. Canvas looks up an enabled scaler
 * beside it and gives it the Ui's screen size; the factor that comes back divides the screen into
 * canvas units. A scaler that is switched off counts as none, so the factor is then 1.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

const Registration<Canvas> kCanvas("Canvas", [](auto& t) { t.field("sortingOrder", &Canvas::sortingOrder); });

const Registration<CanvasScaler> kScaler("CanvasScaler", [](auto& t) {
  t.field("referenceResolution", &CanvasScaler::referenceResolution).field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
  t.validate([](CanvasScaler& s, BindContext& ctx) {
    if (s.referenceResolution.x <= 0 || s.referenceResolution.y <= 0) ctx.error("referenceResolution must be positive");
    if (s.matchWidthOrHeight < 0 || s.matchWidthOrHeight > 1) ctx.error("matchWidthOrHeight must lie in 0..1");
  });
});

Vec2 screenOf(const Component& c) {
  Engine* e = c.object().home();
  Ui* ui = e ? e->subsystem<Ui>() : nullptr;
  return ui ? ui->screenSize() : Vec2{1280, 720};
}

}  // namespace

float CanvasScaler::scaleFactor(Vec2 screen, Vec2 reference, float match) {
  // Keeps zero and negative sizes out of the division and the logarithm; the 1 also lets
  // Canvas::size() divide by the result.
  if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
  float m = std::clamp(match, 0.0f, 1.0f);
  // Blending the logarithms keeps the result the same whichever way the
  // screen differs from the reference: halfway is the geometric mean.
  float lw = std::log2(screen.x / reference.x), lh = std::log2(screen.y / reference.y);
  // A 1920x1440 screen over a 1280x720 reference has ratios 1.5 and 2; a match of 0.5 gives about
  // 1.73, the square root of their product.
  return std::exp2(lw + (lh - lw) * m);
}

float CanvasScaler::scaleFactorFor(Vec2 screen) const { return scaleFactor(screen, referenceResolution, matchWidthOrHeight); }

CanvasScaler* Canvas::scaler() const {
  auto* s = getComponent<CanvasScaler>();
  return s && s->enabled() ? s : nullptr;
}

float Canvas::scaleFactor() const {
  CanvasScaler* s = scaler();
  return s ? s->scaleFactorFor(screenOf(*this)) : 1.0f;
}

Vec2 Canvas::size() const {
  Vec2 screen = screenOf(*this);
  float sf = scaleFactor();
  return {screen.x / sf, screen.y / sf};
}

Vec2 Canvas::referenceResolution() const {
  CanvasScaler* s = scaler();
  return s ? s->referenceResolution : screenOf(*this);
}

}  // namespace engine
