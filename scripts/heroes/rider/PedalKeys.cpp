/*
 * Compares what the axes hold now with the last frame's result and calls the `Gas` and `Brake`
 * components on the same object only when that changes.
 */
#include "heroes/rider/PedalKeys.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "heroes/rider/Pedals.h"

namespace {
constexpr float kStick = 0.5f;
constexpr float kTrigger = 0.3f;
engine::Registration<PedalKeys> registration("PedalKeys", [](auto&) {});
}  // namespace

void PedalKeys::onUpdate() {
  auto* input = engine().subsystem<engine::Input>();
  if (!input) return;
  float steer = input->axisRaw("Horizontal");
  // Steering at 0.6 holds the gas, at 0.4 neither pedal. The trigger axes are optional, so each is
  // checked for before it is read.
  bool gas = steer > kStick || (input->hasAxis("Gas") && input->axisRaw("Gas") > kTrigger);
  bool brake = steer < -kStick || (input->hasAxis("Brake") && input->axisRaw("Brake") > kTrigger);
  if (gas != gasHeld_)
    if (auto* g = getComponent<Gas>()) gas ? g->GasDown() : g->GasUp();
  if (brake != brakeHeld_)
    if (auto* b = getComponent<Brake>()) brake ? b->BrakeDown() : b->BrakeUp();
  gasHeld_ = gas;
  brakeHeld_ = brake;
}
