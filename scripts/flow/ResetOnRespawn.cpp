/*
 * Records its object's pose at start and restores it on request; onStart must have run before
 * ResetObject, and it overwrites pose values given to the fields.
 */
#include "flow/ResetOnRespawn.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/physics/physics2d.h"

namespace {
engine::Registration<ResetOnRespawn> registration("ResetOnRespawn", [](auto& t) {
  t.field("startPos", &ResetOnRespawn::startPos)
      .field("startRotation", &ResetOnRespawn::startRotation)
      .field("startLocalScale", &ResetOnRespawn::startLocalScale)
      .field("myrigidbody", &ResetOnRespawn::myrigidbody)
      .op("ResetObject", &ResetOnRespawn::ResetObject);
});
}  // namespace

void ResetOnRespawn::onStart() {
  startPos = transform().position();
  startRotation = transform().rotation();
  startLocalScale = transform().localScale();
  // A body linked through the field is kept when the object has none of its own.
  if (auto* body = getComponent<engine::Body2D>()) myrigidbody = body;
}

void ResetOnRespawn::ResetObject() {
  transform().setPosition(startPos);
  transform().setRotation(startRotation);
  transform().setLocalScale(startLocalScale);
  // Without this the body would carry its old speed away from the restored spot.
  if (myrigidbody) myrigidbody->setVelocity({0, 0});
}
