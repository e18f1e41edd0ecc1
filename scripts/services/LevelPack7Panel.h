// Level pack seven's button on the world map: blocked behind its lock images
// until the pack is bought, once, for coins; with too few coins the coins
// popup opens instead.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Button;
}

class LevelPack7Panel : public engine::Component {
public:
  engine::Handle<engine::Button> button;
  std::vector<engine::Handle<engine::Object>> lockImage;
  int32_t coinsToUnlock = 3000;

  void onStart() override;

  void UnlockCheck();
  void OnClickCoinsUnlock();
};
