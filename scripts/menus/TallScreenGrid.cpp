/*
 * Lays out child buttons again whenever the canvas size changes, growing them on tall canvases.
 * fit() records each card's written position and scale once, asks growthFor() for a factor, and
 * then either restores the written layout or places the cards row by row. Working from the
 * recorded values keeps repeated resizes from compounding.
 */
#include "menus/TallScreenGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

namespace {

engine::Registration<TallScreenGrid> registration("TallScreenGrid", [](auto& t) {
  t.field("columns", &TallScreenGrid::columns)
      .field("spacing", &TallScreenGrid::spacing)
      .field("side", &TallScreenGrid::side)
      .field("topRoom", &TallScreenGrid::topRoom)
      .field("ceiling", &TallScreenGrid::ceiling);
});

constexpr float kTall = 1.2f;
constexpr float kMostGrowth = 1.6f;
constexpr float kBottomMargin = 40;

}  // namespace

void TallScreenGrid::onEnable() { fit(); }

void TallScreenGrid::onUpdate() { fit(); }

float TallScreenGrid::writtenMiddle() const {
  // Starts from an inverted range that the first card replaces; fit() calls this only once cards
  // are recorded.
  float lo = 1e9f, hi = -1e9f;
  for (const Written& w : written_) lo = std::min(lo, w.pos.y), hi = std::max(hi, w.pos.y);
  return (lo + hi) / 2;
}

float TallScreenGrid::ceilingFor(engine::Vec2 canvas) const { return std::min(ceiling, canvas.y / 2 - topRoom); }

float TallScreenGrid::growthFor(engine::Vec2 canvas, size_t cards) const {
  // Returning exactly 1 tells fit() to restore the written layout; the other tests keep the
  // divisions below from meeting zero.
  if (canvas.y < canvas.x * kTall || cards == 0 || columns < 1 || spacing.x <= 0 || spacing.y <= 0) return 1;
  size_t cols = std::min(cards, static_cast<size_t>(columns));
  size_t rows = (cards + cols - 1) / cols;
  // On a 600 by 1200 canvas with four cards and the default fields, across is (600 - 80) / 400 =
  // 1.3 and down is (370 + 600 - 40) / 400 = 2.325, so the cards grow by 1.3.
  float across = (canvas.x - 2 * side) / (static_cast<float>(cols) * spacing.x);
  float down = (ceilingFor(canvas) + canvas.y / 2 - kBottomMargin) / (static_cast<float>(rows) * spacing.y);
  return std::max(1.0f, std::min({kMostGrowth, across, down}));
}

void TallScreenGrid::fit() {
  auto* rect = getComponent<engine::UiRect>();
  engine::Canvas* canvas = rect ? rect->canvas() : nullptr;
  if (!canvas) return;
  engine::Vec2 size = canvas->size();
  // Runs every frame, so an unchanged size must return early; a canvas not yet sized is tried
  // again later.
  if (size.x <= 0 || size.y <= 0 || (size.x == laidFor_.x && size.y == laidFor_.y)) return;
  laidFor_ = size;
  if (written_.empty())
    for (auto& c : object().children())
      if (auto* r = c->getComponent<engine::UiRect>(); r && c->getComponent<engine::Button>())
        written_.push_back({engine::Handle<engine::Object>(c.get()), r->anchoredPosition, c->transform().localScale()});
  if (written_.empty()) return;
  float g = growthFor(size, written_.size());
  // growthFor() accepts a column count below 1, but the divisions here need at least one column.
  size_t cols = std::min(written_.size(), static_cast<size_t>(std::max(1, columns)));
  size_t rows = (written_.size() + cols - 1) / cols;
  float height = static_cast<float>(rows) * spacing.y * g;
  // Round the written middle, under the ceiling and over the screen's foot.
  float top = std::min(writtenMiddle() + height / 2, ceilingFor(size));
  // Applied after the ceiling, so when both cannot hold, the bottom margin wins.
  top = std::max(top, -size.y / 2 + kBottomMargin + height);
  for (size_t i = 0; i < written_.size(); ++i) {
    Written& w = written_[i];
    // A card that is gone keeps its slot, so the others do not shift.
    if (!w.card) continue;
    auto* r = w.card->getComponent<engine::UiRect>();
    if (g == 1) {
      r->anchoredPosition = w.pos;
      w.card->transform().setLocalScale(w.scale);
      continue;
    }
    size_t row = i / cols, col = i % cols;
    // A last row short of cards stands in the middle.
    size_t inRow = std::min(cols, written_.size() - row * cols);
    // Columns are centred on x = 0: two cards 200 apart at growth 1.3 stand at -130 and 130, and a
    // lone last card at 0.
    float x = (static_cast<float>(col) - static_cast<float>(inRow - 1) / 2) * spacing.x * g;
    float y = top - (static_cast<float>(row) + 0.5f) * spacing.y * g;
    r->anchoredPosition = {x, y};
    w.card->transform().setLocalScale({w.scale.x * g, w.scale.y * g, w.scale.z});
  }
}
