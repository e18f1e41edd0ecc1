// The lock on one level button of pack seven: shown until the pack's progress
// reaches the button's level.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Button;
}

class LevelPack7Lock : public engine::Component {
public:
  static engine::Handle<LevelPack7Lock> instance;

  engine::Handle<engine::Button> button;  // kept for the scenes that name it
  engine::Handle<engine::Object> lockImg;
  int32_t levelNo = 0;

  void onCreate() override;
  void onStart() override;
};
