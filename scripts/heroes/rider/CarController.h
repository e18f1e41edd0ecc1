// The riding level's vehicle: drives its two wheels through the motors of its
// wheel joints while the gas or brake pedal is held, burns fuel for it and
// shows the fuel bar, and runs the riding pause page.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/physics/physics2d.h"
#include "engine/platform/focus_pause.h"

namespace engine {
class AudioSource;
class Image;
class Object;
}  // namespace engine

class CarController : public engine::Component, public engine::PausesOnFocusLoss {
public:
  // Entry 0 is the front wheel, entry 1 the back wheel.
  std::vector<engine::Handle<engine::WheelJoint2D>> carWheelJoint;
  engine::JointMotor2D CarFrontMotor;
  engine::JointMotor2D CarBackMotor;
  float MaxMotorTorq = 0;
  // The motor speed of a held pedal, in degrees per second.
  float MotorTorq = 0;
  // Fuel, full at 265; the bar is that many units wide.
  static float yakit;
  engine::Handle<engine::Image> yakıtresmi;
  // Carries the Gas and Brake pedals.
  engine::Handle<engine::Object> UlControl;
  engine::Handle<engine::Object> PausePage;
  int32_t crystals = 0;
  static int32_t BoxsInt;
  engine::Handle<engine::AudioSource> GasSound;
  engine::Handle<engine::AudioSource> BrakeSound;

  void GamePauseStop();
  // Losing the window's focus opens the pause page, when there is one.
  bool pauseForFocusLoss() override;
  void GamePausePlay();
  void GamePauseHome();
  void GamePauseRestart();

  void onStart() override;
  void onUpdate() override;

private:
  void handOver();

  float pitch = 0;
};
