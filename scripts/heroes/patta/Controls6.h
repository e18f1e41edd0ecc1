// A plain walker of the patta warrior's family: the arrow keys, or its two
// flags, set its body's sideways speed.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Body2D;
}

class Controls6 : public engine::Component {
public:
  engine::Handle<engine::Body2D> rb;
  float movespeed = 0;
  bool moveright = false;
  bool moveleft = false;

  void onCreate() override;
  void onUpdate() override;
};
