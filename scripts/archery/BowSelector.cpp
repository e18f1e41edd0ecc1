#include "archery/BowSelector.h"

#include "engine/core/engine.h"

namespace {
engine::Registration<BowSelector> registration("BowSelector", [](auto& t) { BowSelector::describe(t); });
}  // namespace

void BowSelector::Show(size_t entry) {
  for (auto& b : bows)
    if (b) b->setActive(false);
  if (entry < bows.size() && bows[entry]) bows[entry]->setActive(true);
}
