/*
 * Opens and closes the pause and how-to-play pages from button operations, freezing the game by
 * setting the engine's time scale to 0. Every way out sets the scale back to 1. Objects that are
 * not bound are skipped.
 */
#include "heroes/pages/KitPages.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"

namespace {

constexpr float kResumeTimeScale = 1.0f;

void show(const engine::Handle<engine::Object>& o, bool on) {
  if (o) o->setActive(on);
}

engine::Registration<KitPages> registration("KitPages", [](auto& t) {
  t.field("PausePage", &KitPages::PausePage)
      .field("howtopage", &KitPages::howtopage)
      .field("pauseButton", &KitPages::pauseButton)
      .op("GamePauseStop", &KitPages::GamePauseStop)
      .op("GamePausePlay", &KitPages::GamePausePlay)
      .op("GamePauseHome", &KitPages::GamePauseHome)
      .op("GamePauseRestart", &KitPages::GamePauseRestart)
      .op("howtoPageFun", &KitPages::howtoPageFun)
      .op("howtoPausePlay", &KitPages::howtoPausePlay);
});

}  // namespace

void KitPages::onStart() {
  show(PausePage, false);
  show(howtopage, false);
  show(pauseButton, true);
}

// Without a pause page it refuses before touching the time scale, so the game is not frozen with
// no page to show for it.
bool KitPages::pauseForFocusLoss() {
  if (!PausePage) return false;
  GamePauseStop();
  return true;
}

void KitPages::GamePauseStop() {
  engine().setTimeScale(0);
  show(PausePage, true);
  show(pauseButton, false);
}

void KitPages::GamePausePlay() {
  engine().setTimeScale(kResumeTimeScale);
  show(PausePage, false);
  show(pauseButton, true);
}

void KitPages::GamePauseHome() {
  // The scale belongs to the engine, so it is restored before the load rather than left at the
  // pause's 0.
  engine().setTimeScale(kResumeTimeScale);
  engine().loadScene("World");
}

void KitPages::GamePauseRestart() {
  engine().setTimeScale(kResumeTimeScale);
  engine().loadScene(engine().activeScene().buildIndex());
}

void KitPages::howtoPageFun() {
  engine().setTimeScale(0);
  show(howtopage, true);
}

void KitPages::howtoPausePlay() {
  engine().setTimeScale(kResumeTimeScale);
  show(howtopage, false);
}
