// The map's rows of pack cards, one shown at a time: either page arrow turns
// to the next row, round to the first after the last, so an arrow never
// leads nowhere while the focus rests on it.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

class PackRows : public engine::Component {
public:
  std::vector<engine::Handle<engine::Object>> rows;

  // Hides the row shown and shows the one after it.
  void Turn();
  // The row shown now (-1 when none is).
  int shown() const;
};
