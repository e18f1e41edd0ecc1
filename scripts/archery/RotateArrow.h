// The component on every arrow: turns it nose-first along its flight, sticks
// it into what is tagged "Target" (knocking the target loose), and takes it
// back to the pool a while after the shot.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

class RotateArrow : public engine::Component {
public:
  engine::Handle<engine::Object> arrowHead;  // not used
  engine::Handle<engine::Object> bow;
  engine::Asset<engine::AudioClip> targetHit;
  float deactivateTime = 8;

  void setBow(engine::Object* _bow) { bow.reset(_bow); }
  // Starts the removal: back to the pool `deactivateTime` seconds of game
  // time from now. Switching the arrow off cancels it, as it would a routine.
  void Disable();
  bool CollisionOccurred() const { return collisionOccurred; }

  void onEnable() override;
  void onUpdate() override;
  void onDisable() override;
  void onCollisionEnter3D(const engine::Contact3D& c) override;

  template <class T> static void describe(T& t) {
    t.field("arrowHead", &RotateArrow::arrowHead)
        .field("bow", &RotateArrow::bow)
        .field("targetHit", &RotateArrow::targetHit)
        .field("deactivateTime", &RotateArrow::deactivateTime)
        .op("Disable", &RotateArrow::Disable);
  }

private:
  // Kept as a countdown rather than a coroutine: an arrow is shot many times
  // a minute, and a countdown costs no allocation.
  void Deactivate();
  bool collisionOccurred = false;
  float removeIn_ = -1;
};
