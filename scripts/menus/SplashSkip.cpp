/*
 * Merges key, pointer and gamepad presses into one answer, which is false when the engine has no
 * input subsystem.
 */
#include "menus/SplashSkip.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace splash {

bool skipPressed(engine::Engine& e) {
  auto* in = e.subsystem<engine::Input>();
  if (!in) return false;
  return in->anyKeyPressed() || in->pointerPressed(0) || in->pointerPressed(1) || in->padPressed(engine::PadButton::A) ||
         in->padPressed(engine::PadButton::Start);
}

}  // namespace splash
