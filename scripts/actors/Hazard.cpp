/*
 * Contact starts a routine that hides and holds the hero, waits, then moves him and brings him
 * back. The hero is reached through a link found at creation, and the routine ends quietly if that
 * link is empty.
 */
#include "actors/Hazard.h"

#include "engine/core/engine.h"
#include "engine/physics/physics2d.h"
#include "engine/render/renderer.h"

namespace {

constexpr double kRespawnDelay = 1.0;

engine::Registration<Hazard> registration("Hazard", [](auto& t) {
  t.field("start", &Hazard::start).field("Explode", &Hazard::Explode).routine("respawndelay", &Hazard::respawndelay);
});

void showHero(engine::Component& hero, bool on) {
  if (auto* r = hero.object().getComponent<engine::Renderer>()) r->setEnabled(on);
}

}  // namespace

void Hazard::onCreate() { player = findLink<LevelHero>(engine()); }

void Hazard::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.compareTag("Player")) return;
  startRoutine("respawndelay");
}

engine::Routine Hazard::respawndelay() {
  engine::Component* hero = player.component();
  if (!hero) co_return;
  engine::Transform& at = hero->transform();
  if (Explode) engine().instantiate(Explode, at.position(), at.rotation());
  hero->setEnabled(false);
  // Clears his speed so that he does not carry the fall through the wait.
  if (auto* body = hero->object().getComponent<engine::Body2D>()) body->setVelocity({0, 0});
  showHero(*hero, false);

  co_await engine::wait(kRespawnDelay);

  // The hero may have gone with his scene object meanwhile.
  hero = player.component();
  // The pointer taken before the wait may be stale, so it is fetched anew.
  if (!hero) co_return;
  // Without a checkpoint he reappears where he is. The move comes before he is shown and enabled.
  if (start) hero->transform().setPosition(start->position());
  showHero(*hero, true);
  hero->setEnabled(true);
}
