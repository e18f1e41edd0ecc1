// Keeps one object exactly where another one is.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

class Kemaer : public engine::Component {
public:
  engine::Handle<engine::Transform> hedef;  // the object followed
  engine::Handle<engine::Object> kamera;    // the object moved

  void onUpdate() override;
};
