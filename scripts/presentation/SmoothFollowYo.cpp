/*
 * Moves its own transform toward the target's position minus an offset, in the physics step or in
 * the late update as usePhysicsStep selects. Each step hands _smoothDampVelocity to smoothDamp,
 * which updates it for the next one.
 */
#include "presentation/SmoothFollowYo.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "presentation/SmoothDamp.h"

namespace {
engine::Registration<SmoothFollowYo> registration("SmoothFollowYo", [](auto& t) {
  t.field("target", &SmoothFollowYo::target)
      .field("smoothDampTime", &SmoothFollowYo::smoothDampTime)
      .field("transform", &SmoothFollowYo::transform)
      .field("cameraOffset", &SmoothFollowYo::cameraOffset)
      .field("usePhysicsStep", &SmoothFollowYo::usePhysicsStep)
      .op("updateCameraPosition", &SmoothFollowYo::updateCameraPosition);
});
}  // namespace

void SmoothFollowYo::onCreate() {
  transform = &Component::transform();
  // Looked up only here, so changing target later does not change which camera's velocity mirrors
  // the offset.
  if (target) _playerController = target->object().getComponent<engine::Camera>();
}

void SmoothFollowYo::onFixedUpdate() {
  if (usePhysicsStep) updateCameraPosition();
}

void SmoothFollowYo::onLateUpdate() {
  if (!usePhysicsStep) updateCameraPosition();
}

void SmoothFollowYo::updateCameraPosition() {
  if (!target || !transform) return;
  engine::Vec3 offset = cameraOffset;
  // With the target at x 10 and cameraOffset.x 3, the goal is x 7 while its camera moves right and
  // x 13 otherwise.
  if (_playerController && _playerController->velocity().x <= 0) offset.x = -offset.x;
  engine::Vec3 destination = target->position() - offset;
  transform->setPosition(
      presentation::smoothDamp(transform->position(), destination, _smoothDampVelocity, smoothDampTime, time().deltaTime));
}
