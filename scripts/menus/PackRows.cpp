/*
 * Turns through a list of rows by finding the active one and switching on its successor; the
 * objects' own active flags are the only state.
 */
#include "menus/PackRows.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"

namespace {
engine::Registration<PackRows> registration("PackRows", [](auto& t) {
  t.field("rows", &PackRows::rows).op("Turn", &PackRows::Turn);
});
}  // namespace

int PackRows::shown() const {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] && rows[i]->activeSelf()) return static_cast<int>(i);
  return -1;
}

void PackRows::Turn() {
  if (rows.empty()) return;
  int now = shown();
  // With 3 rows, row 2 gives (2 + 1) % 3 = 0; with none shown, -1 picks row 0.
  size_t next = now < 0 ? 0 : (static_cast<size_t>(now) + 1) % rows.size();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i]) rows[i]->setActive(i == next);
}
