/*
 * Watches the defender's static bar value and, once it is 0 or less, runs a single win sequence
 * that stops time and shows the panel. The panel's buttons set the time scale back before they
 * load a scene.
 */
#include "heroes/defender/Goal4.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "heroes/defender/Controls3.h"

namespace {

constexpr double kWinDelay = 0.5;
constexpr float kNormalTimeScale = 1.09f;

engine::Registration<Goal4> registration("Goal4", [](auto& t) {
  t.field("Levelup", &Goal4::Levelup)
      .field("winSound", &Goal4::winSound)
      .op("RestartGame", &Goal4::RestartGame)
      .op("HomeGame", &Goal4::HomeGame);
});

}  // namespace

void Goal4::onCreate() {
  if (Levelup) Levelup->setActive(false);
  player = engine().findObjectOfType<Controls3>();
  isAdShown = false;
}

void Goal4::onUpdate() {
  // The bar stays at or below 0 after the win, so without winStarted each later frame would start
  // another win routine.
  if (winStarted || Controls3::yakit > 0) return;
  winStarted = true;
  startRoutine(win(), "win");
}

engine::Routine Goal4::win() {
  co_await engine::wait(kWinDelay);
  engine().setTimeScale(0);
  if (Levelup) Levelup->setActive(true);
}

// This contact only sets isAdShown and plays the sound; the win itself depends on the bar alone.
void Goal4::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.compareTag("PlayerEnmmyhit")) return;
  isAdShown = true;
  if (winSound && prefs().getInt("SoundBoolean") == 0) winSound->play();
}

void Goal4::RestartGame() {
  engine().setTimeScale(kNormalTimeScale);
  engine().loadScene(engine().activeScene().buildIndex());
}

void Goal4::HomeGame() {
  engine().setTimeScale(kNormalTimeScale);
  engine().loadScene("MainMenu");
}
