/*
 * Scales each listed panel to suit a tall canvas and repeats this only when the canvas size
 * changes. The update check also catches a window resized or a device turned after start.
 */
#include "menus/TallScreenPanels.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

namespace {

engine::Registration<TallScreenPanels> registration("TallScreenPanels",
                                                    [](auto& t) { t.field("panels", &TallScreenPanels::panels); });

// Taller than wide by this much before the panels grow; the margin kept
// round a grown panel; the most a panel grows.
constexpr float kTall = 1.2f;
constexpr float kMargin = 40;
constexpr float kMostGrowth = 1.6f;

}  // namespace

float TallScreenPanels::growthFor(engine::Vec2 canvas, engine::Vec2 panel) {
  if (canvas.y < canvas.x * kTall || panel.x <= 0 || panel.y <= 0) return 1;
  // The tightest limit wins: a 500 by 600 panel on a 720 by 1280 canvas gets min(1.6, 1.28, 2) =
  // 1.28. A panel already too big is not shrunk, as the result never falls below 1.
  float g = std::min({kMostGrowth, (canvas.x - 2 * kMargin) / panel.x, (canvas.y - 2 * kMargin) / panel.y});
  return std::max(1.0f, g);
}

void TallScreenPanels::onStart() { fit(); }

void TallScreenPanels::onUpdate() { fit(); }

void TallScreenPanels::fit() {
  auto* canvas = getComponent<engine::Canvas>();
  if (!canvas) return;
  engine::Vec2 size = canvas->size();
  if (size.x <= 0 || size.y <= 0 || (size.x == laidFor_.x && size.y == laidFor_.y)) return;
  laidFor_ = size;
  for (auto& p : panels) {
    if (!p) continue;
    auto* r = p->getComponent<engine::UiRect>();
    if (!r) continue;
    float g = growthFor(size, r->size());
    engine::Vec3 s = p->transform().localScale();
    // The scale is set outright rather than multiplied, so fitting again does not compound; depth
    // keeps its own value.
    p->transform().setLocalScale({g, g, s.z});
  }
}
