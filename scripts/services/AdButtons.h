// The two reward buttons' relay to the reward manager: 300 coins, or skip the level.
#pragma once

#include "engine/core/component.h"

class AdButtons : public engine::Component {
public:
  void CoinsClick();
  void SkipClick();
};
