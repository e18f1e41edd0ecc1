/*
 * Holds the first splash until its timer runs out or the player skips it, then loads the title
 * splash through goOn.
 */
#include "menus/LogoShow0.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "menus/SplashSkip.h"

namespace {

constexpr double kShowSeconds = 6;
constexpr const char* kNextScene = "LogoShow";

engine::Registration<LogoShow0> registration("LogoShow0", [](auto&) {});

}  // namespace

void LogoShow0::onStart() { startRoutine(showLogo(), "showLogo"); }

void LogoShow0::onUpdate() {
  if (splash::skipPressed(engine())) goOn();
}

void LogoShow0::onDisable() { stopAllRoutines(); }

engine::Routine LogoShow0::showLogo() {
  co_await engine::wait(kShowSeconds);
  goOn();
}

void LogoShow0::goOn() {
  // Stops a second load once one was accepted; while none has been, each skip press tries again.
  if (leaving_) return;
  leaving_ = engine().loadScene(kNextScene);
}
