/*
 * Ends the level when the player's collider enters the trigger. The scene name taken at start
 * tells GoalProgress which level was finished, and the world map is then loaded. The rest of the
 * handler still runs after the load call and stills the level for what remains of the frame.
 */
#include "flow/goHome.h"

#include "actors/ObjectMove.h"
#include "engine/core/engine.h"
#include "engine/physics/physics2d.h"
#include "engine/render/renderer.h"
#include "flow/GoalProgress.h"
#include "progress/SceneNames.h"

namespace {
engine::Registration<goHome> registration("goHome", [](auto& t) {
  t.field("start", &goHome::start)
      .field("Explode", &goHome::Explode)
      .field("speed", &goHome::speed)
      .field("amounttomovex", &goHome::amounttomovex)
      .field("gohome", &goHome::gohome)
      .field("MoveS", &goHome::MoveS);
});
}  // namespace

void goHome::onStart() {
  player = findLink<LevelHero>(engine());
  stopMove = engine().findObjectOfType<ObjectMove>();
  if (gohome) gohome->setActive(false);
  currentLevel = engine().activeScene().name();
}

void goHome::onDisable() { stopAllRoutines(); }

void goHome::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.compareTag("Player")) return;
  if (gohome) gohome->setActive(true);
  // An empty result leaves both indices as they were, and the map is loaded all the same.
  if (auto slot = GoalProgress::openNextLevel(prefs(), currentLevel)) {
    worldIndex = slot->world;
    levelIndex = slot->level + 1;
  }
  engine().loadScene(SceneNames::world1);

  // The world map replaces the level at the end of this frame; until then
  // nothing may move on.
  if (stopMove) stopMove->setEnabled(false);
  if (MoveS) MoveS->setActive(false);
  if (auto* hero = player.component()) {
    // Disabling the controller does not stop the body or hide the picture, as these are separate
    // components and need their own calls.
    hero->setEnabled(false);
    if (auto* body = hero->object().getComponent<engine::Body2D>()) body->setVelocity({0, 0});
    if (auto* r = hero->object().getComponent<engine::Renderer>()) r->setEnabled(false);
  }
}
