/*
 * Covers the screen with a progress overlay while a scene named by levelToLoad loads in the
 * background. The overlay starts hidden; loadLevel checks the name and starts loadRoutine, which
 * shows the overlay and refreshes it each frame until the load is done. The started_ flag links
 * the two and blocks a second load.
 */
#include "menus/LoadingScreen.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/ui/text.h"

namespace {

engine::Registration<LoadingScreen> registration("LoadingScreen", [](auto& t) {
  t.field("levelToLoad", &LoadingScreen::levelToLoad)
      .field("background", &LoadingScreen::background)
      .field("ptext", &LoadingScreen::ptext)
      .field("progressBar", &LoadingScreen::progressBar)
      .field("ls", &LoadingScreen::ls)
      .op("loadLevel", &LoadingScreen::loadLevel);
});

void show(const engine::Handle<engine::Object>& o, bool on) {
  if (o) o->setActive(on);
}

}  // namespace

void LoadingScreen::onStart() {
  show(ls, false);
  show(background, false);
  show(ptext, false);
  show(progressBar, false);
}

void LoadingScreen::onDisable() { stopAllRoutines(); }

void LoadingScreen::loadLevel() {
  // One load per screen: a second press while it runs does nothing.
  if (started_) return;
  // The name is checked before started_ is set, so a wrong name leaves the screen ready for
  // another press.
  if (engine().buildIndexOf(levelToLoad) < 0) {
    engine::Log::warning("LoadingScreen: no scene '" + levelToLoad + "' in the build list");
    return;
  }
  started_ = true;
  startRoutine(loadRoutine(), "loadRoutine");
}

// The label is cut to whole percent and the bar is not: 0.999 reads "99%" with a vertical scale of
// 0.999.
void LoadingScreen::showProgress(float progress) {
  loadProgress = static_cast<int32_t>(progress * 100);
  if (ptext)
    if (auto* t = ptext->getComponent<engine::Text>()) t->text = "Loading... " + std::to_string(loadProgress) + "%";
  if (progressBar) {
    engine::Vec3 s = progressBar->transform().localScale();
    progressBar->transform().setLocalScale({s.x, progress, s.z});
  }
}

engine::Routine LoadingScreen::loadRoutine() {
  show(ls, true);
  show(background, true);
  show(ptext, true);
  show(progressBar, true);
  // Fills the label and bar before the load is requested, so the overlay does not open with the
  // scene's placeholder values.
  showProgress(static_cast<float>(loadProgress) / 100.0f);
  std::shared_ptr<engine::AsyncLoad> load = engine().loadSceneAsync(levelToLoad);
  if (!load) {
    started_ = false;
    co_return;
  }
  while (!load->isDone()) {
    showProgress(load->ready() ? 1.0f : load->progress());
    co_await engine::nextFrame();
  }
  // Only a failed load reopens the screen for another try.
  if (load->failed()) started_ = false;
}
