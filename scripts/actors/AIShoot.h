// Keeps an object facing another one by mirroring its x scale.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

class AIShoot : public engine::Component {
public:
  engine::Handle<engine::Object> Valtry;

  void onUpdate() override;

  void FLip(float flipValue);
  // For animation events and buttons.
  void destroySelf();
};
