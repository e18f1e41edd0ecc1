/*
 * Reloads the active scene by its build index, ignoring contacts that have no object or another
 * tag.
 */
#include "flow/EndGame.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace {
engine::Registration<EndGame> registration("EndGame", [](auto&) {});
}  // namespace

void EndGame::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.object || !contact.object->compareTag("Collidable")) return;
  engine().loadScene(engine().activeScene().buildIndex());
}
