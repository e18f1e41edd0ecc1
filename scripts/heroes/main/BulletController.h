// The bullet counter on the HUD: the class-wide bullet count, shown on this
// object's text and kept in the preference "Bullet Count" across levels and runs.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
}

class BulletController : public engine::Component {
public:
  static int32_t bulletCount;

  void onCreate() override;
  void onUpdate() override;

private:
  engine::Handle<engine::Text> bulletCounttext;
};
