/*
 * Starts the main camera's shake when something tagged Player enters the trigger; without a main
 * camera or a CameraShakenew on it, nothing happens.
 */
#include "presentation/hitcamshake.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "presentation/CameraShakenew.h"

namespace {
engine::Registration<hitcamshake> registration("hitcamshake", [](auto&) {});
}  // namespace

void hitcamshake::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.compareTag("Player")) return;
  engine::Camera* cam = engine::Camera::main(engine());
  if (!cam) return;
  if (auto* shake = cam->getComponent<CameraShakenew>()) shake->DoShake();
}
