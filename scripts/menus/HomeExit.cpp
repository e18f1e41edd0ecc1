/*
 * Passes a fixed scene name or the caller's build index straight to the engine's scene loader,
 * keeping no state of its own.
 */
#include "menus/HomeExit.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace {
engine::Registration<HomeExit> registration("HomeExit", [](auto& t) {
  t.op("HomeExitPage", &HomeExit::HomeExitPage).op("LoadSceneAtIndex", &HomeExit::LoadSceneAtIndex);
});
}  // namespace

void HomeExit::HomeExitPage() { engine().loadScene("World"); }

void HomeExit::LoadSceneAtIndex(int index) { engine().loadScene(index); }
