/*
 * Hands over to another scene, either the one set in the field at start or one named by a button,
 * after checking the name against the build list so that an unknown one leaves the current scene
 * running.
 */
#include "menus/BootScene.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace {
engine::Registration<BootScene> registration("BootScene", [](auto& t) {
  t.field("scene", &BootScene::scene).op("LoadScene", &BootScene::LoadScene);
});
}  // namespace

void BootScene::onStart() {
  if (!scene.empty()) LoadScene(scene);
}

void BootScene::LoadScene(std::string name) {
  if (engine().buildIndexOf(name) < 0) {
    engine::Log::warning("BootScene: no scene '" + name + "' in the build list");
    return;
  }
  engine().loadScene(name);
}
