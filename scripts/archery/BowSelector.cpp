/*
 * Keeps one bow of a list active, picked by index or by stepping on with a named input.
 */
#include "archery/BowSelector.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace {
engine::Registration<BowSelector> registration("BowSelector", [](auto& t) { BowSelector::describe(t); });
}  // namespace

void BowSelector::Show(size_t entry) {
  for (auto& b : bows)
    if (b) b->setActive(false);
  if (entry < bows.size() && bows[entry]) bows[entry]->setActive(true);
}

void BowSelector::onUpdate() {
  auto* in = engine().subsystem<engine::Input>();
  // Frozen (paused, or a page is up): the range keeps its bow.
  if (!in || engine().timeScale() <= 0 || bows.empty() || !in->hasButton("SwitchBow") || !in->buttonDown("SwitchBow"))
    return;
  // With no bow active, shown stays at the last index, so the step wraps round to entry 0.
  size_t shown = bows.size() - 1;
  for (size_t i = 0; i < bows.size(); ++i)
    if (bows[i] && bows[i]->activeSelf()) shown = i;
  Show((shown + 1) % bows.size());
}
