// A target of the archery range: it hangs where the spawner put it until an
// arrow knocks it loose, and goes back to the pool after `deactivateTime`
// seconds, taking the arrows stuck in it back first.
#pragma once

#include "engine/core/component.h"
#include "engine/core/registry.h"

class Target : public engine::Component {
public:
  float deactivateTime = 30;

  // Starts the removal routine.
  void Disable();
  // Whether an arrow has knocked it loose since it was put up.
  bool KnockedLoose() const;

  void onEnable() override;

  template <class T> static void describe(T& t) {
    t.field("deactivateTime", &Target::deactivateTime).routine("Deactivate", &Target::Deactivate);
  }

private:
  engine::Routine Deactivate();
};
