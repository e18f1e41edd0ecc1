// The bow switch of the archery range: its buttons show one bow and hide the
// others. Entry 0 is the single bow, 1 the multiple bow, 2 the triple bow.
// The named input `SwitchBow` (a key or a controller button) shows the next
// one, for a player without a pointer.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

class BowSelector : public engine::Component {
public:
  std::vector<engine::Handle<engine::Object>> bows;

  void OnClickSingle() { Show(0); }
  void OnClickMultiple() { Show(1); }
  void OnClickTriple() { Show(2); }

  void onUpdate() override;

  template <class T> static void describe(T& t) {
    t.field("bows", &BowSelector::bows)
        .op("OnClickSingle", &BowSelector::OnClickSingle)
        .op("OnClickMultiple", &BowSelector::OnClickMultiple)
        .op("OnClickTriple", &BowSelector::OnClickTriple);
  }

private:
  void Show(size_t entry);
};
