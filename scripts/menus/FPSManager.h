// Asks for a frame rate for the whole run: the object survives scene loads,
// vertical sync goes off and the target frame rate is set.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"

class FPSManager : public engine::Component {
public:
  int32_t target = 60;

  void onCreate() override;
  void onStart() override;
  void LoadScene(std::string sceneToLoad);
};
