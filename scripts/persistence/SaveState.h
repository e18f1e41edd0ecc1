// The small encrypted progress record: coins, the next video reward and the
// progress through level pack seven. Plain data; the save manager owns the live one.
#pragma once

#include <cstdint>

struct SaveState {
  bool pack7PanelUnlocked = false;
  // A bit set: bit i open means level i of pack seven is unlocked. Levels 0 and 1 start open.
  int32_t pack7levelUnlocked = 3;
  int32_t packSevenlevelUnlockedTill = 1;
  int32_t levelSelected = 0;
  int32_t coins = 0;
  int32_t adId = 0;

  bool operator==(const SaveState&) const = default;
};
