/*
 * Keeps its object alive across scene loads and sets the frame pacing once at start.
 */
#include "menus/FPSManager.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/render/render.h"

namespace {
engine::Registration<FPSManager> registration("FPSManager", [](auto& t) {
  t.field("target", &FPSManager::target).op("LoadScene", &FPSManager::LoadScene);
});
}  // namespace

void FPSManager::onCreate() { engine().dontDestroyOnLoad(object()); }

void FPSManager::onStart() {
  // Vertical sync would tie frames to the display's refresh, so it goes off for the target to
  // decide.
  if (auto* render = engine::Render::of(engine())) render->setVsync(false);
  if (time().targetFrameRate != target) time().targetFrameRate = target;
}

void FPSManager::LoadScene(std::string sceneToLoad) { engine().loadScene(sceneToLoad); }
