// Opens the next level of pack seven whenever the object it is on is shown
// (a won level's win page); progress once made is never taken back.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"

class Pack7LevelUnlock : public engine::Component {
public:
  static engine::Handle<Pack7LevelUnlock> instance;

  int32_t currentLevel = 1;  // the pack-seven level just won

  void onCreate() override;
  void onEnable() override;
};
