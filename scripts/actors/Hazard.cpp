#include "actors/Hazard.h"

#include "engine/core/engine.h"
#include "engine/physics/physics2d.h"
#include "engine/render/renderer.h"
#include "heroes/main/Controls.h"

namespace {

constexpr double kRespawnDelay = 1.0;

engine::Registration<Hazard> registration("Hazard", [](auto& t) {
  t.field("start", &Hazard::start).field("Explode", &Hazard::Explode).routine("respawndelay", &Hazard::respawndelay);
});

void showHero(Controls& hero, bool on) {
  if (auto* r = hero.object().getComponent<engine::Renderer>()) r->setEnabled(on);
}

}  // namespace

void Hazard::onCreate() { player = engine().findObjectOfType<Controls>(); }

void Hazard::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.compareTag("Player")) return;
  startRoutine("respawndelay");
}

engine::Routine Hazard::respawndelay() {
  if (!player) co_return;
  engine::Transform& hero = player->transform();
  if (Explode) engine().instantiate(Explode, hero.position(), hero.rotation());
  player->setEnabled(false);
  if (auto* body = player->object().getComponent<engine::Body2D>()) body->setVelocity({0, 0});
  showHero(*player, false);

  co_await engine::wait(kRespawnDelay);

  // The hero may have gone with his scene object meanwhile.
  if (!player) co_return;
  if (start) player->transform().setPosition(start->position());
  showHero(*player, true);
  player->setEnabled(true);
}
