// The level number of the scene it is placed in, for the goal and the ad
// rewards to store the next pack-seven level.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"

class CurrentLevel : public engine::Component {
public:
  // The last one created. Once its scene is gone this points at a stand-in
  // that keeps the departed level number, so the number stays readable until
  // another CurrentLevel is created.
  static engine::Handle<CurrentLevel> instance;

  int32_t currentLevel = 1;

  // The instance belongs to a loaded scene (not the keeper of a departed level's number).
  static bool inScene();

  void onCreate() override;
  void onDestroy() override;
};
