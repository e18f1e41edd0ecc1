/*
 * Runs one arrow's cycle. While its body moves, onUpdate aims it along the velocity; the first hit
 * on a "Target" zeroes that velocity, which also ends the turning. Disable starts a countdown that
 * onUpdate runs down to Deactivate. collisionOccurred separates the first hit from later contacts,
 * and onEnable clears it for the next shot.
 */
#include "archery/RotateArrow.h"

#include <algorithm>
#include <cmath>

#include "archery/ObjectsPooler.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/physics/physics3d.h"

namespace {
engine::Registration<RotateArrow> registration("RotateArrow", [](auto& t) { RotateArrow::describe(t); });
}  // namespace

void RotateArrow::onEnable() { collisionOccurred = false; }

void RotateArrow::onDisable() {
  stopAllRoutines();
  removeIn_ = -1;
}

void RotateArrow::onUpdate() {
  if (removeIn_ >= 0) {
    removeIn_ -= time().deltaTime;
    if (removeIn_ <= 0) {
      removeIn_ = -1;
      Deactivate();
      return;
    }
  }
  auto* body = getComponent<engine::Body3D>();
  if (!body) return;
  engine::Vec3 v = body->velocity();
  if (v == engine::Vec3{}) return;
  // In the x-y plane a velocity of (10, 10, 0) gives a y angle of 0 and a z angle of 45 degrees.
  transform().setEulerAngles({0, -std::atan2(v.z, v.x) * engine::kRadToDeg, std::atan2(v.y, v.x) * engine::kRadToDeg});
}

void RotateArrow::onCollisionEnter3D(const engine::Contact3D& c) {
  if (!c.object) return;
  if (collisionOccurred) {
    engine::Vec3 p = transform().position();
    p.x = c.object->transform().position().x;
    transform().setPosition(p);
    return;
  }
  if (c.tag() != "Target") return;
  if (targetHit)
    if (auto* src = getComponent<engine::AudioSource>()) src->playOneShot(targetHit);
  if (auto* body = getComponent<engine::Body3D>()) {
    body->setVelocity({});
    body->setIsKinematic(true);
  }
  collisionOccurred = true;
  // As a child of the target, the arrow is found by Target::Deactivate and goes back before it.
  transform().setParent(&c.object->transform(), true);
  if (auto* tb = c.object->getComponent<engine::Body3D>()) tb->setIsKinematic(false);
}

void RotateArrow::Disable() {
  // Clamped at zero because a negative value means no countdown; zero removes the arrow on its
  // next update.
  if (object().activeInHierarchy()) removeIn_ = std::max(deactivateTime, 0.0f);
}

void RotateArrow::Deactivate() {
  bow.reset();
  if (ObjectsPooler* pool = ObjectsPooler::instance) {
    pool->ReturnToPool(object());
  } else {
    if (auto* body = getComponent<engine::Body3D>()) body->setIsKinematic(true);
    object().setActive(false);
  }
}
