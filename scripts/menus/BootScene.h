// Scene switcher for the first scene and the simple menus: loads `scene` as
// soon as it starts (the boot scene hands over to the first level this way)
// and offers LoadScene(name) to buttons.
#pragma once

#include <string>

#include "engine/core/component.h"

class BootScene : public engine::Component {
public:
  // Loaded at start when not empty.
  std::string scene;

  void onStart() override;
  // Loads `name` at the end of the frame; a name missing from the build list
  // is logged and the current scene goes on.
  void LoadScene(std::string name);
};
