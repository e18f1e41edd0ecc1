// Two ways out of a screen: to the world map, or to a scene by build index.
#pragma once

#include "engine/core/component.h"

class HomeExit : public engine::Component {
public:
  void HomeExitPage();
  void LoadSceneAtIndex(int index);
};
