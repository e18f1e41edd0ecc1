// The flat series' level pages on the world map: which level buttons can be
// pressed, from the per-level keys "level<N>" (created on the first visit:
// levels 1, 11 and 21 open, the rest locked), and the buttons of worlds two
// and three, opened by winning levels 10 and 20.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

class LevelManagerNew : public engine::Component {
public:
  engine::Handle<engine::Object> World2;
  engine::Handle<engine::Object> World3;
  std::vector<engine::Handle<engine::Object>> levelScreens;
  // Entry n - 1 carries the button of level n.
  std::vector<engine::Handle<engine::Object>> buttons;

  void onStart() override;
  void HideLevelScreens();

  // Not bound in the scenes: the check run at start, a pass that opens
  // every level whose key is missing, and the whole-store reset.
  void checkLevels();
  void unlockalllevels();
  void clearAll();

private:
  void pass(bool openMissing);
};
