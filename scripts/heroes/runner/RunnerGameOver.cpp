/*
 * Turns the hero's first deadly trigger contact into one game-over event, stopping the hero before
 * the listeners are told.
 */
#include "heroes/runner/RunnerGameOver.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/physics/physics2d.h"
#include "flow/hitOver.h"
#include "heroes/runner/GameEventManager.h"
#include "heroes/runner/RunnerHeroes.h"

namespace {
engine::Registration<RunnerGameOver> registration("RunnerGameOver", [](auto&) {});
}  // namespace

void RunnerGameOver::onTriggerEnter2D(const engine::Contact2D& contact) {
  bool deadly = contact.compareTag("KillPlane") || contact.compareTag("Enemy") ||
                (contact.object && contact.object->getComponent<hitOver>());
  if (over_ || !deadly) return;
  // Set before the event is raised, so a further contact, even one that arrives while the
  // listeners run, returns early.
  over_ = true;
  if (auto* hero = getComponent<playerS>()) hero->setEnabled(false);
  if (auto* hero = getComponent<PlayerMove>()) hero->setEnabled(false);
  // Only the sideways speed is cleared, so a falling hero keeps falling.
  if (auto* body = getComponent<engine::Body2D>()) body->setVelocity({0, body->velocity().y});
  GameEventManager::TriggerGameOver();
}
