// The riding level's two pedals: each holds a pressed flag that its on-screen
// button's press and release set; `CarController` reads them every frame.
#pragma once

#include "engine/core/component.h"

class Gas : public engine::Component {
public:
  bool GasBasiliyors = false;
  void GasDown() { GasBasiliyors = true; }
  void GasUp() { GasBasiliyors = false; }
};

class Brake : public engine::Component {
public:
  bool BrakeBasiliyors = false;
  void BrakeDown() { BrakeBasiliyors = true; }
  void BrakeUp() { BrakeBasiliyors = false; }
};
