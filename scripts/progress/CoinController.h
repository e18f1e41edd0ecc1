// Shows the saved coin balance in the UI text of its object every frame, and
// holds the gold counter of the current run.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
}

class CoinController : public engine::Component {
public:
  // Gold of this run: loaded from "Gold Count" when a CoinController is
  // created, raised by the crystals, never written back.
  static int32_t coinCount;
  static int32_t coinsLeft;

  engine::Handle<engine::Text> texts;

  void onCreate() override;
  void onUpdate() override;
};
