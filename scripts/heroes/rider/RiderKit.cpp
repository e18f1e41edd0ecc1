/*
 * Runs the riding level: pedal flags choose the motor speed of the wheel joints, driving burns
 * fuel, and the fuel sets the bar's width and colour. `Gas` and `Brake` only store flags, which
 * `CarController` looks up on `UlControl` every frame. The pause page and the box's game-over page
 * both stop the game through the engine's time scale, so each way out of them sets a running scale
 * again.
 */
#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/ui/image.h"
#include "heroes/rider/Box.h"
#include "heroes/rider/CarController.h"
#include "heroes/rider/Pedals.h"

// Static, so the value outlives the scene's objects; `onStart` refills it for each ride.
float CarController::yakit = 265;
int32_t CarController::BoxsInt = 0;

namespace {

constexpr float kFullTank = 265;
constexpr float kFuelPerFrame = 0.2f;
constexpr float kLowFuel = 50;
constexpr float kFuelBarHeight = 30.9f;
// The riding pause page resumes at the game's normal speed; the box's
// game-over page at plain 1.
constexpr float kRideTimeScale = 1.09f;
constexpr float kBoxPageTimeScale = 1.0f;

// Pages are optional: an unset handle is passed over.
void show(const engine::Handle<engine::Object>& o, bool on) {
  if (o) o->setActive(on);
}

engine::Registration<CarController> carRegistration("CarController", [](auto& t) {
  t.field("carWheelJoint", &CarController::carWheelJoint)
      .field("CarFrontMotor", &CarController::CarFrontMotor)
      .field("CarBackMotor", &CarController::CarBackMotor)
      .field("MaxMotorTorq", &CarController::MaxMotorTorq)
      .field("MotorTorq", &CarController::MotorTorq)
      .field("yakıtresmi", &CarController::yakıtresmi)
      .field("UlControl", &CarController::UlControl)
      .field("PausePage", &CarController::PausePage)
      .field("crystals", &CarController::crystals)
      .field("GasSound", &CarController::GasSound)
      .field("BrakeSound", &CarController::BrakeSound)
      .op("GamePauseStop", &CarController::GamePauseStop)
      .op("GamePausePlay", &CarController::GamePausePlay)
      .op("GamePauseHome", &CarController::GamePauseHome)
      .op("GamePauseRestart", &CarController::GamePauseRestart);
});
engine::Registration<Gas> gasRegistration("Gas", [](auto& t) {
  t.field("GasBasiliyors", &Gas::GasBasiliyors).op("GasDown", &Gas::GasDown).op("GasUp", &Gas::GasUp);
});
engine::Registration<Brake> brakeRegistration("Brake", [](auto& t) {
  t.field("BrakeBasiliyors", &Brake::BrakeBasiliyors).op("BrakeDown", &Brake::BrakeDown).op("BrakeUp", &Brake::BrakeUp);
});
engine::Registration<Box> boxRegistration("Box", [](auto& t) {
  t.field("gameOverScreen", &Box::gameOverScreen)
      .op("GameOverHome", &Box::GameOverHome)
      .op("GameOverRestart", &Box::GameOverRestart);
});

}  // namespace

void CarController::onStart() {
  carWheelJoint.clear();
  // The order in which the child joints are found decides which is entry 0 and so gets the front
  // motor.
  for (auto* j : object().getComponentsInChildren<engine::WheelJoint2D>(true)) carWheelJoint.emplace_back(j);
  yakit = kFullTank;
  show(PausePage, false);
  // Every ride starts at its own pace, whatever scale the previous scene or page left behind.
  engine().setTimeScale(kRideTimeScale);
}

// Gives each joint its motor settings; the size checks allow a vehicle with fewer than two wheels.
void CarController::handOver() {
  if (carWheelJoint.size() > 0 && carWheelJoint[0]) carWheelJoint[0]->setMotor(CarFrontMotor);
  if (carWheelJoint.size() > 1 && carWheelJoint[1]) carWheelJoint[1]->setMotor(CarBackMotor);
}

void CarController::onUpdate() {
  if (auto* input = engine().subsystem<engine::Input>(); input && input->backPressed()) engine().quit();

  if (yakıtresmi) {
    // Exactly 50 already shows red. The bar is drawn before this frame's fuel is burnt, so it
    // shows what the previous frame left.
    yakıtresmi->setColor(yakit > kLowFuel ? engine::Color::green() : engine::Color::red());
    yakıtresmi->setSize({std::max(yakit, 0.0f), kFuelBarHeight});
  }

  handOver();
  CarFrontMotor.maxMotorTorque = MaxMotorTorq;
  CarBackMotor.maxMotorTorque = MaxMotorTorq;

  // An empty tank leaves the pedals dead: the wheels are held as when released.
  bool fuelLeft = yakit > 0;
  Gas* gas = UlControl ? UlControl->getComponent<Gas>() : nullptr;
  Brake* brake = UlControl ? UlControl->getComponent<Brake>() : nullptr;
  // The gas is tested first, so with both pedals held it wins and fuel is burnt once.
  if (fuelLeft && gas && gas->GasBasiliyors) {
    handOver();
    CarFrontMotor.motorSpeed = -MotorTorq;
    CarBackMotor.motorSpeed = -MotorTorq;
    // Burnt per frame, not per second: a full tank lasts about 265 / 0.2 = 1325 driven frames. The
    // clamp keeps the last step from going below zero.
    yakit = std::max(yakit - kFuelPerFrame, 0.0f);
  } else if (fuelLeft && brake && brake->BrakeBasiliyors) {
    handOver();
    // The brake drives the wheels with the opposite sign, so holding it turns them backwards, at
    // the same fuel cost as the gas.
    CarFrontMotor.motorSpeed = MotorTorq;
    CarBackMotor.motorSpeed = MotorTorq;
    yakit = std::max(yakit - kFuelPerFrame, 0.0f);
  } else {
    // With no pedal in effect the motors are switched off and their speeds zeroed, and no fuel is
    // burnt.
    for (auto& j : carWheelJoint)
      if (j) j->setUseMotor(false);
    CarFrontMotor.motorSpeed = 0;
    CarBackMotor.motorSpeed = 0;
    handOver();
  }
}

bool CarController::pauseForFocusLoss() {
  // Without a page there would be no button to resume with, so time keeps running and the caller
  // is told that nothing was paused.
  if (!PausePage) return false;
  GamePauseStop();
  return true;
}

void CarController::GamePauseStop() {
  engine().setTimeScale(0);
  show(PausePage, true);
}

void CarController::GamePausePlay() {
  engine().setTimeScale(kRideTimeScale);
  show(PausePage, false);
}

void CarController::GamePauseHome() {
  // The pause left the scale at 0, so it is set running before the menu loads.
  engine().setTimeScale(kRideTimeScale);
  engine().loadScene("MainMenu");
}

void CarController::GamePauseRestart() {
  engine().setTimeScale(kRideTimeScale);
  // Loads the active scene again by its build index, so the same code serves any riding level.
  engine().loadScene(engine().activeScene().buildIndex());
}

void Box::onCollisionEnter2D(const engine::Contact2D& contact) {
  // Other contacts, such as the box resting on an untagged vehicle, do not end the ride.
  if (!contact.compareTag("Collidable")) return;
  show(gameOverScreen, true);
  engine().setTimeScale(0);
}

void Box::onDisable() { stopAllRoutines(); }

void Box::GameOverHome() {
  engine().setTimeScale(kBoxPageTimeScale);
  engine().loadScene("MainMenu");
}

void Box::GameOverRestart() {
  // Plain 1 lasts only until the reloaded scene's `CarController::onStart` sets the riding pace.
  engine().setTimeScale(kBoxPageTimeScale);
  engine().loadScene(engine().activeScene().buildIndex());
}
