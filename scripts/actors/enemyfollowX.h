// A follower that closes in on a character sideways, a fixed step per frame,
// and stands still in slow motion and in pause.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

class enemyfollowX : public engine::Component {
public:
  engine::Handle<engine::Transform> Character;
  float speed = 0.1f;

  void onUpdate() override;

private:
  engine::Vec3 directionOfCharacter;
};
