/*
 * Holds the title splash until a timer or a skip press, whichever comes first, calls goOn to load
 * the main menu.
 */
#include "menus/LogoShow.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "menus/SplashSkip.h"

namespace {

constexpr double kShowSeconds = 4;
constexpr const char* kNextScene = "MainMenu";

engine::Registration<LogoShow> registration("LogoShow", [](auto&) {});

}  // namespace

void LogoShow::onStart() { startRoutine(showLogo(), "showLogo"); }

void LogoShow::onUpdate() {
  if (splash::skipPressed(engine())) goOn();
}

void LogoShow::onDisable() { stopAllRoutines(); }

engine::Routine LogoShow::showLogo() {
  co_await engine::wait(kShowSeconds);
  goOn();
}

void LogoShow::goOn() {
  // The timer and a press can both arrive here. A refused load leaves the flag false, so a later
  // press can try again.
  if (leaving_) return;
  leaving_ = engine().loadScene(kNextScene);
}
