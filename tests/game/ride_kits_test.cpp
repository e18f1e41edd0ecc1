// The run, ride and jump kits: the runner's jumps, events and timed run, the
// vehicle's wheel motors, fuel, box and pause page, and the platformer
// character's crouch, turn, air control and jumps.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/anim/animator_component.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/input/input.h"
#include "engine/physics/physics2d.h"
#include "engine/render/particle_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/level_fixture.h"
#include "heroes/pages/KitPages.h"
#include "heroes/platformer/PlayerControl.h"
#include "heroes/rider/Box.h"
#include "heroes/rider/CarController.h"
#include "heroes/rider/PedalKeys.h"
#include "heroes/rider/Pedals.h"
#include "heroes/runner/GameEventManager.h"
#include "heroes/runner/RunnerGameOver.h"
#include "heroes/runner/RunnerHeroes.h"
#include "heroes/runner/RunnerScreens.h"

// Drives the runner, vehicle and platformer kits on small scenes written as JSON and checks
// speeds, flags, pages and stored progress. Each fixture has a loader that builds its scene and
// lets it settle for some frames; the tests then press keys, call the components or hand them
// contacts, and mostly run a few more frames before reading the physics. RideKitsTest supplies the
// shipped skeletons, animator and input map. The fuel and the game events are static and outlive a
// scene, so they need care between tests. PlayerMovementAccess sets the run's clock directly,
// which spares the tests the waiting.
struct PlayerMovementAccess {
  static void setClock(PlayerMovement& m, float t) { m.totalTime = t; }
};

namespace {

using leveltest::Json;
namespace fs = std::filesystem;

// A box with a collider and no body, so it stays where it is put. The position is its centre: at y
// -0.5 with height 1 its top is at 0, where the characters stand. The layer is what the ground
// tests look for; the tag is "Ground" on any layer.
Json box(const std::string& name, engine::Vec2 at, engine::Vec2 size, const std::string& layer = "Ground") {
  return {{"name", name},
          {"tag", "Ground"},
          {"layer", layer},
          {"position", {at.x, at.y, 0}},
          {"components", {{{"type", "BoxCollider2D"}, {"size", {size.x, size.y}}}}}};
}

class RideKitsTest : public leveltest::LevelFixture {
protected:
  RideKitsTest() {
    // The scenes refer to skeletons and the animator by name, so the shipped files are copied into
    // the fixture's own folder before a test loads anything.
    const fs::path content = fs::path(GAME_SOURCE_DIR) / "content";
    fs::create_directories(dir_ / "animators");
    for (const char* s : {"runner.json", "platformer.json"})
      fs::copy_file(content / "skeletons" / s, dir_ / "skeletons" / s);
    fs::copy_file(content / "animators" / "platformer.json", dir_ / "animators" / "platformer.json");
    std::ifstream in(content / "input.json");
    std::vector<std::string> problems;
    // With the shipped input map, keys such as Space reach the components through the same named
    // buttons as in the game.
    input().setInputMap(engine::parseInputMap(Json::parse(in), "input.json", problems));
    // A static value that keeps what an earlier test left, so it starts each test at a full 265.
    CarController::yakit = 265;
  }
  engine::Input& input() { return *eng().subsystem<engine::Input>(); }
  engine::Body2D& body(const std::string& path) { return component<engine::Body2D>(path); }
  // The key is down for exactly one frame. The release comes after that frame, so it is noticed
  // only when the caller runs another.
  void tap(engine::Key k) {
    input().pressKey(k);
    eng().runFrames(1);
    input().releaseKey(k);
  }
};

// ---------------------------------------------------------------- runner

class RunnerTest : public RideKitsTest {
protected:
  // A runner standing on the ground, or in the air with no ground under him.
  void loadRunner(const std::string& type, bool onGround, Json fields = Json::object()) {
    // A speed of 0 keeps the hero in place, so that only jumps move him.
    Json hero = {{"type", type},
                 {"maxSpeed", 0},
                 {"groundCheck", "Hero/GroundCheck"},
                 {"whatIsGround", {"Ground"}},
                 {"jumpForce", 700}};
    // Replaces or adds single fields, such as maxSpeed 8 for a hero that runs. It has to happen
    // before the hero is copied into the component list.
    hero.update(fields);
    // In the air the gravity is 0, so he hovers at height 5 and a push shows up as a speed that
    // does not fade. The collider is 1.6 high and raised by 0.8, which puts his feet at his
    // origin.
    Json comps = {{{"type", "Body2D"}, {"gravityScale", onGround ? 1 : 0}, {"freezeRotation", true}},
                  {{"type", "BoxCollider2D"}, {"size", {0.6, 1.6}}, {"offset", {0, 0.8}}}};
    // playerS plays its jump on a skeleton animation, so it gets one; PlayerMove is tested
    // without.
    if (type == "playerS")
      comps.push_back({{"type", "SkeletonAnimation"}, {"skeleton", "runner"}, {"animation", "G RUN"}, {"loop", true}});
    comps.push_back(hero);
    Json objects = {{{"name", "Hero"},
                     {"layer", "Player"},
                     {"position", {0, onGround ? 0.01 : 5, 0}},
                     {"components", comps},
                     {"children", {{{"name", "GroundCheck"}, {"position", {0, -0.05, 0}}}}}}};
    objects.push_back(box("Ground", {0, -0.5f}, {40, 1}));
    load("Level1.1", objects);
    // On the ground he starts 0.01 above it, and these frames let him come to rest and the ground
    // check find the floor.
    eng().runFrames(20);
  }
};

TEST_F(RunnerTest, KeyboardJumpsOnceMoreInTheAirUntilTheLanding) {
  for (const char* type : {"playerS", "PlayerMove"}) {
    SCOPED_TRACE(type);
    loadRunner(type, false);
    // The two heroes are looked up as separate types, so the flag is read from whichever one the
    // scene holds.
    auto airJumpUsed = [&] {
      engine::Object& h = object("Hero");
      if (auto* p = h.getComponent<playerS>()) return p->airJumpUsed();
      return h.getComponent<PlayerMove>()->airJumpUsed();
    };
    ASSERT_FALSE(airJumpUsed());
    tap(engine::Key::Space);
    eng().runFrames(2);
    // Without gravity this speed stays exactly the same, so the next press can be checked for
    // equality; another push would change it.
    float vy = body("Hero").velocity().y;
    EXPECT_GT(vy, 10) << "the air jump pushes";
    EXPECT_TRUE(airJumpUsed());
    tap(engine::Key::Space);
    eng().runFrames(2);
    EXPECT_FLOAT_EQ(body("Hero").velocity().y, vy) << "a second air press does nothing";
    // Down onto the ground: the air jump comes back.
    body("Hero").setGravityScale(3);
    // 150 frames are 2.5 seconds, enough to use up the jump, fall from above height 5 and land.
    eng().runFrames(150);
    EXPECT_FALSE(airJumpUsed());
  }
}

TEST_F(RunnerTest, ButtonJumpsOfBothHeroes) {
  struct Case {
    const char* type;
    bool onGround;
    bool jumpingEnabled;
    bool lifts;
    bool usesAirJump;
  } cases[] = {
      {"playerS", true, false, true, false},
      {"playerS", false, false, false, true},  // in the air: the animation only
      {"PlayerMove", true, true, true, false},
      {"PlayerMove", false, true, true, true},
      {"PlayerMove", true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.onGround ? " on the ground" : " in the air"));
    bool isPlayerS = std::string(c.type) == "playerS";
    // Only PlayerMove is given jumpingEnabled, so that column has no effect on the playerS rows.
    loadRunner(c.type, c.onGround, isPlayerS ? Json::object() : Json{{"jumpingEnabled", c.jumpingEnabled}});
    if (isPlayerS) {
      auto& p = component<playerS>("Hero");
      ASSERT_EQ(p.isGrounded(), c.onGround);
      p.Jump();
      // Flags and animation change within Jump() itself and are read before any frame. The speed
      // is read two frames later, once the physics has applied the push.
      EXPECT_EQ(p.airJumpUsed(), c.usesAirJump);
      EXPECT_TRUE(p.jumping);
      EXPECT_EQ(object("Hero").getComponent<engine::SkeletonAnimation>()->state().current(0)->animation, "G JUMP");
    } else {
      auto& p = component<PlayerMove>("Hero");
      ASSERT_EQ(p.isGrounded(), c.onGround);
      p.Jump();
      EXPECT_EQ(p.airJumpUsed(), c.usesAirJump);
      EXPECT_EQ(p.jumping, c.jumpingEnabled);
    }
    eng().runFrames(2);
    EXPECT_EQ(body("Hero").velocity().y > 5, c.lifts);
  }
}

TEST_F(RunnerTest, TheEventsSwitchTextsAndParticlesAndSpareDestroyedListeners) {
  auto text = [](const std::string& name) {
    return Json{{"name", name}, {"components", {{{"type", "Text"}, {"text", name}}}}};
  };
  auto particles = [](const std::string& name) {
    return Json{{"name", name},
                {"components", {{{"type", "ParticleSystem"}, {"rateOverTime", 50}, {"looping", true}}}}};
  };
  load(
      "Level1.1",
      {text("Over"),
       text("Help"),
       text("Title"),
       particles("Dust"),
       particles("Sparks"),
       {{"name", "Gui"},
        {"components",
         {{{"type", "GUIManager"}, {"gameOverText", "Over"}, {"instructionsText", "Help"}, {"runnerText", "Title"}}}}},
       {{"name", "Fx"}, {"components", {{{"type", "ParticleSystemManager"}, {"particleSystems", {"Dust", "Sparks"}}}}}},
       {{"name", "Fx2"}, {"components", {{{"type", "ParticleSystemManager"}, {"particleSystems", {"Sparks"}}}}}}});
  eng().runFrames(2);
  auto shown = [&](const std::string& t) { return component<engine::Text>(t).enabled(); };
  auto emitting = [&](const std::string& p) { return component<engine::ParticleSystem>(p).emissionEnabled; };
  EXPECT_FALSE(shown("Over"));
  EXPECT_TRUE(shown("Help"));
  EXPECT_FALSE(emitting("Dust")) << "a manager starts as after a game over";

  // The press starts a run through GUIManager, which hides the texts and then switches itself off
  // until the next game over.
  tap(engine::Key::Space);  // "Jump"
  EXPECT_FALSE(shown("Help"));
  EXPECT_FALSE(shown("Title"));
  EXPECT_TRUE(emitting("Dust"));
  EXPECT_TRUE(emitting("Sparks"));
  EXPECT_FALSE(component<GUIManager>("Gui").enabled());

  // The second manager leaves before the game over: the event skips it.
  eng().destroy(&object("Fx2"));
  eng().runFrames(1);
  // Three listeners were there: the texts and two particle managers. Destroying Fx2 ends its
  // subscription, which leaves two. Sparks still stops below, as the first manager lists it too.
  EXPECT_EQ(GameEventManager::GameOver.listeners(), 2u);
  GameEventManager::TriggerGameOver();
  EXPECT_TRUE(shown("Over"));
  EXPECT_TRUE(shown("Help"));
  EXPECT_FALSE(emitting("Sparks"));
  EXPECT_TRUE(component<GUIManager>("Gui").enabled()) << "\"Jump\" starts the next run";

  // While the texts are hidden and the manager is off, "Jump" starts nothing.
  GameEventManager::TriggerGameStart();
  // Help is switched on by hand as a probe: had the press started another run, the text would be
  // hidden again.
  component<engine::Text>("Help").setEnabled(true);
  tap(engine::Key::Space);
  EXPECT_TRUE(shown("Help"));
}

TEST_F(RunnerTest, EventsWithoutListenersDoNothingAndKeepTheirOrder) {
  GameEventManager::TriggerGameStart();
  std::vector<int> order;
  {
    // A subscription lasts as long as its object. Both end with this block, so the trigger after
    // it adds nothing and the order stays 1, 2, the order of subscribing.
    GameEventManager::Subscription a(GameEventManager::GameStart, [&] { order.push_back(1); });
    GameEventManager::Subscription b(GameEventManager::GameStart, [&] { order.push_back(2); });
    GameEventManager::TriggerGameStart();
  }
  GameEventManager::TriggerGameStart();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(GameEventManager::GameStart.listeners(), 0u);
}

TEST_F(RunnerTest, TheTimedRunGradesAndUnlocks) {
  struct Case {
    const char* scene;
    float seconds;
    int stars;
    const char* starShown;
    const char* key;  // the next level's "." key, or none
  } cases[] = {
      {"Level1.3", 4.9f, 3, "star3", "level1.4"},  {"Level1.3", 5.0f, 2, "star2", "level1.4"},
      {"Level1.3", 14.9f, 1, "star1", "level1.4"}, {"Level1.3", 15.0f, 0, nullptr, nullptr},
      {"Level1.10", 2.0f, 3, "star3", nullptr},    {"Level17Final", 2.0f, 3, "star3", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " at " + std::to_string(c.seconds));
    // The cases share one store, so a key written by an earlier case would spoil the checks for
    // missing ones.
    prefs().deleteAll();
    Json objects = {
        {{"name", "Runner"},
         {"position", {0, 0, 0}},
         {"components",
          {{{"type", "BoxCollider2D"}, {"isTrigger", true}}, {{"type", "PlayerMovement"}, {"timerText", "Timer"}}}}},
        {{"name", "Goal"},
         {"position", {30, 0, 0}},
         {"components", {{{"type", "BoxCollider2D"}, {"isTrigger", true}}}}},
        {{"name", "Other"}, {"components", {{{"type", "BoxCollider2D"}, {"isTrigger", true}}}}},
        {{"name", "Timer"}, {"components", {{{"type", "Text"}}}}},
        {{"name", "Next"}}};
    for (const char* s : {"star1", "star2", "star3"})
      objects.push_back({{"name", s}, {"components", {{{"type", "Image"}}}}});
    load(c.scene, objects);
    engine::Object& next = object("Next");  // hidden from the name search once the run starts
    eng().runFrames(3);
    auto& run = component<PlayerMovement>("Runner");
    EXPECT_FALSE(next.activeSelf());
    // Three frames of a sixtieth: the clock reads to the hundredth.
    EXPECT_EQ(component<engine::Text>("Timer").text, "TIME: 0.05");
    for (const char* s : {"star1", "star2", "star3"}) EXPECT_FALSE(component<engine::Image>(s).enabled());

    // A trigger that is not the goal must not end the run.
    enter(run, object("Other"));
    EXPECT_FALSE(run.levelComplete());
    // The clock is set just before the goal and no frame runs in between, so the grade is taken at
    // exactly this time, also on the limits.
    PlayerMovementAccess::setClock(run, c.seconds);
    enter(run, object("Goal"));
    EXPECT_TRUE(run.levelComplete());
    EXPECT_EQ(run.starsEarned(), c.stars);
    EXPECT_TRUE(next.activeSelf());
    // Just the picture for the grade is shown, so two stars mean star2 alone. The null test comes
    // first because a run without stars names no picture.
    for (const char* s : {"star1", "star2", "star3"})
      EXPECT_EQ(component<engine::Image>(s).enabled(), c.starShown && std::string(s) == c.starShown) << s;
    if (c.key) {
      EXPECT_EQ(prefs().getInt(c.key), 1);
      EXPECT_EQ(prefs().getInt("level1:3stars"), c.stars);
    } else {
      EXPECT_FALSE(prefs().hasKey("level1.4"));
      // The key that would follow Level1.10, which has no next level to open.
      EXPECT_FALSE(prefs().hasKey("level1.11"));
    }
    eng().runFrames(10);
    // Ten more frames would have added about 0.17 seconds to a running clock.
    EXPECT_FLOAT_EQ(run.elapsed(), c.seconds) << "the clock stops at the goal";
  }
}

// ---------------------------------------------------------------- rider

class RiderTest : public RideKitsTest {
protected:
  void loadCar() {
    // The wheels hang 0.6 below the car's origin, the same offset as the joints' anchors, so the
    // joints start without strain. The car starts at 1.2, which puts the bottom of a wheel of
    // radius 0.4 at 1.2 - 0.6 - 0.4 = 0.2 above the road.
    auto wheel = [](const std::string& name, float x) {
      return Json{
          {"name", name},
          {"position", {x, -0.6, 0}},
          {"components",
           {{{"type", "Body2D"}, {"mass", 0.5}}, {{"type", "CircleCollider2D"}, {"radius", 0.4}, {"friction", 1}}}}};
    };
    auto joint = [](const std::string& wheelName, float x) {
      return Json{{"type", "WheelJoint2D"}, {"connectedBody", "Car/" + wheelName}, {"anchor", {x, -0.6}}};
    };
    load("Level1.1", {box("Road", {0, -0.5f}, {400, 1}),
                      {{"name", "Car"},
                       {"position", {0, 1.2, 0}},
                       {"components",
                        {{{"type", "Body2D"}, {"mass", 2}},
                         {{"type", "BoxCollider2D"}, {"size", {2.2, 0.5}}},
                         joint("Front", 0.8f),
                         joint("Back", -0.8f),
                         {{"type", "CarController"},
                          {"MaxMotorTorq", 800},
                          {"MotorTorq", 720},
                          {"yakıtresmi", "Canvas/Fuel"},
                          {"UlControl", "Pedals"},
                          {"PausePage", "Canvas/Pause"}}}},
                       {"children",
                        {wheel("Front", 0.8f),
                         wheel("Back", -0.8f),
                         {{"name", "Crate"},
                          {"position", {0, 0.6, 0}},
                          {"components", {{{"type", "Box"}, {"gameOverScreen", "Canvas/Over"}}}}}}}},
                      {{"name", "Pedals"}, {"components", {{{"type", "Gas"}}, {{"type", "Brake"}}}}},
                      {{"name", "Canvas"},
                       {"components", {{{"type", "Canvas"}}}},
                       {"children",
                        {{{"name", "Fuel"}, {"components", {{{"type", "UiRect"}}, {{"type", "Image"}}}}},
                         {{"name", "Pause"}},
                         {{"name", "Over"}, {"active", false}}}}}});
    // Half a second for the car to drop those 0.2 and come to rest, so that later changes in
    // position come from the pedals.
    eng().runFrames(30);
  }
  engine::WheelJoint2D& joint(int i) { return *component<CarController>("Car").carWheelJoint.at(i); }
  Gas& gas() { return component<Gas>("Pedals"); }
  Brake& brake() { return component<Brake>("Pedals"); }
};

TEST_F(RiderTest, PedalsDriveTheWheelMotorsAndBurnFuel) {
  struct Case {
    bool gas, brake;
    float speed;  // motor speed of both wheels
    float fuelPerFrame;
    int direction;  // which way the vehicle goes
  } cases[] = {
      {true, false, -720, 0.2f, 1}, {false, true, 720, 0.2f, -1}, {true, true, -720, 0.2f, 1}, {false, false, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.gas ? "gas" : "") + (c.brake ? " brake" : ""));
    loadCar();
    ASSERT_EQ(component<CarController>("Car").carWheelJoint.size(), 2u);
    EXPECT_EQ(joint(0).connectedBody.get(), &body("Car/Front")) << "entry 0 is the front wheel";
    // The earlier cases have burnt fuel, so 265 here also shows that a freshly loaded vehicle
    // starts with a full tank.
    EXPECT_FLOAT_EQ(CarController::yakit, 265);
    EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);
    float x0 = object("Car").transform().position().x;
    gas().GasBasiliyors = c.gas;
    brake().BrakeBasiliyors = c.brake;
    eng().runFrames(100);
    for (int i = 0; i < 2; ++i) {
      EXPECT_FLOAT_EQ(joint(i).motor().motorSpeed, c.speed);
      EXPECT_FLOAT_EQ(joint(i).motor().maxMotorTorque, 800);
      // The motor speed is a target; the wheel itself only comes close to it, hence the wide
      // tolerance.
      EXPECT_NEAR(joint(i).jointSpeed(), c.speed, 40);
    }
    // 100 frames at 0.2 each burn 20, so 245 are left. Adding up floats is not exact, which the
    // tolerance allows for.
    EXPECT_NEAR(CarController::yakit, 265 - 100 * c.fuelPerFrame, 0.01);
    float dx = object("Car").transform().position().x - x0;
    if (c.direction == 0)
      EXPECT_NEAR(dx, 0, 0.05);
    else
      EXPECT_GT(dx * c.direction, 3);
  }
}

TEST_F(RiderTest, ReleasedPedalsHoldTheWheelsAndAnEmptyTankDrivesNothing) {
  loadCar();
  gas().GasDown();
  eng().runFrames(60);
  gas().GasUp();
  eng().runFrames(2);
  // Read two frames after the release, when the vehicle has taken note of it; from here on the
  // fuel must not change.
  float fuel = CarController::yakit;
  for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(joint(i).motor().motorSpeed, 0) << "released: the motors hold speed 0";
  eng().runFrames(30);
  EXPECT_FLOAT_EQ(CarController::yakit, fuel);

  // At 0.2 a frame this lasts two frames: 0.3 falls to 0.1, and the next step stops at 0 instead
  // of going below. The brake stays down, yet the motor speed returns to 0 and the vehicle has
  // hardly moved.
  CarController::yakit = 0.3f;
  float x0 = object("Car").transform().position().x;
  brake().BrakeDown();
  eng().runFrames(60);
  EXPECT_FLOAT_EQ(CarController::yakit, 0) << "the tank runs dry, not below";
  EXPECT_FLOAT_EQ(joint(0).motor().motorSpeed, 0);
  EXPECT_NEAR(object("Car").transform().position().x, x0, 0.3);
  EXPECT_FLOAT_EQ(component<engine::Image>("Canvas/Fuel").size().x, 0);
}

TEST_F(RiderTest, TheFuelBarTurnsRedAtFifty) {
  loadCar();
  // Exactly 50 is already red and 50.2 is still green. No pedal is down, so the frame burns
  // nothing and the bar's width equals the value just set.
  for (float fuel : {50.0f, 50.2f, 265.0f}) {
    CarController::yakit = fuel;
    eng().runFrames(1);
    auto& bar = component<engine::Image>("Canvas/Fuel");
    EXPECT_EQ(bar.color, fuel > 50 ? engine::Color::green() : engine::Color::red()) << fuel;
    EXPECT_FLOAT_EQ(bar.size().y, 30.9f);
    EXPECT_FLOAT_EQ(bar.size().x, fuel);
  }
}

TEST_F(RiderTest, TheBoxEndsTheRideOnACollidableOnly) {
  loadCar();
  auto& crate = component<Box>("Car/Crate");
  // Held through the component, because the page starts inactive and the name search does not find
  // hidden objects.
  engine::Object& page = *crate.gameOverScreen;
  engine::Contact2D other;
  other.object = &tagged("Ground");
  // The contact is handed to the handler directly, so no crash has to be staged; the tag of the
  // other object decides.
  crate.onCollisionEnter2D(other);
  EXPECT_FALSE(page.activeSelf());
  engine::Contact2D rock;
  rock.object = &tagged("Collidable");
  crate.onCollisionEnter2D(rock);
  EXPECT_TRUE(page.activeSelf());
  EXPECT_EQ(eng().timeScale(), 0);
  crate.GameOverRestart();
  // The restart sets the time scale to 1; the ride's own 1.09 comes with loading the vehicle.
  EXPECT_EQ(eng().timeScale(), 1);
}

TEST_F(RiderTest, PauseResumesAtTheRideSpeedAndTheBackKeyQuits) {
  loadCar();
  auto& car = component<CarController>("Car");
  engine::Object& page = *car.PausePage;
  EXPECT_FALSE(page.activeSelf());
  car.GamePauseStop();
  EXPECT_EQ(eng().timeScale(), 0);
  EXPECT_TRUE(page.activeSelf());
  // Keys are still read at time scale 0, so the back key works while the game stands still.
  tap(engine::Key::Escape);
  EXPECT_TRUE(eng().quitRequested()) << "also while paused";
  car.GamePausePlay();
  // Play returns to 1.09, the speed of the ride, where KitPages resumes at 1.
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);
  EXPECT_FALSE(page.activeSelf());
}

// ---------------------------------------------------------------- platformer

class PlatformerTest : public RideKitsTest {
protected:
  void loadCharacter(bool onGround, bool airControl, Json extra = Json::array()) {
    // As with the runner, the character in the air has no gravity and hovers. The ceiling check
    // lies at 1.6, well above the 0.9 high collider, so a low ceiling can be noticed without
    // touching him.
    Json objects = {{{"name", "Character"},
                     {"layer", "Player"},
                     {"position", {0, onGround ? 0.01 : 6, 0}},
                     {"components",
                      {{{"type", "Body2D"}, {"gravityScale", onGround ? 1 : 0}, {"freezeRotation", true}},
                       {{"type", "BoxCollider2D"}, {"size", {0.6, 0.9}}, {"offset", {0, 0.45}}},
                       {{"type", "SkeletonAnimation"}, {"skeleton", "platformer"}},
                       {{"type", "Animator"}, {"controller", "platformer"}},
                       {{"type", "PlayerControl"},
                        {"m_MaxSpeed", 5},
                        {"m_JumpForce", 400},
                        {"m_AirControl", airControl},
                        {"m_WhatIsGround", {"Ground"}},
                        {"jumpingEnabled", true}}}},
                     {"children",
                      {{{"name", "GroundCheck"}, {"position", {0, -0.05, 0}}},
                       {{"name", "CeilingCheck"}, {"position", {0, 1.6, 0}}}}}},
                    box("Floor", {0, -0.5f}, {60, 1})};
    // Extra objects go in before the load, so they are part of the scene from its first frame.
    for (auto& o : extra) objects.push_back(o);
    load("Level1.1", objects);
    eng().runFrames(10);
  }
  PlayerControl& pc() { return component<PlayerControl>("Character"); }
  engine::AnimatorComponent& anim() { return component<engine::AnimatorComponent>("Character"); }
};

TEST_F(PlatformerTest, CrouchHoldsUnderALowCeilingUntilItIsClear) {
  // The ceiling reaches from 1.7 - 0.2 = 1.5 to 1.9, so the check at 1.6 lies inside it while the
  // collider's top at 0.9 stays clear.
  loadCharacter(true, false, {box("Ceiling", {0, 1.7f}, {4, 0.4f})});
  pc().Move(1, true, false);
  EXPECT_TRUE(anim().getBool("Crouch"));
  // Crouching slows him to 0.36 of the full speed, here 1.8 instead of 5.
  EXPECT_FLOAT_EQ(body("Character").velocity().x, 0.36f * 5);
  pc().Move(1, false, false);
  EXPECT_TRUE(anim().getBool("Crouch")) << "the ceiling keeps him down";
  EXPECT_FLOAT_EQ(body("Character").velocity().x, 0.36f * 5) << "and slow";
  object("Ceiling").setActive(false);
  // The frame lets the physics drop the ceiling's collider before the next Move() tests for it.
  eng().runFrames(1);
  pc().Move(1, false, false);
  EXPECT_FALSE(anim().getBool("Crouch"));
  EXPECT_FLOAT_EQ(body("Character").velocity().x, 5);
  // The animator needs frames of its own to pass from the crouch into "Run"; the flag alone
  // changes at once.
  eng().runFrames(2);
  EXPECT_EQ(anim().animator().currentState()->name, "Run");
}

TEST_F(PlatformerTest, TurnsToFaceTheWayHeGoesAndAirControlGatesSteering) {
  struct Case {
    bool onGround, airControl;
    std::vector<float> moves;
    bool facingRight;
    float vx;
  } cases[] = {
      {true, false, {-1}, false, -5}, {true, false, {-1, 1}, true, 5}, {true, false, {-0.5f, 0}, false, 0},
      {true, false, {0}, true, 0},    {false, false, {-1}, true, 0},   {false, true, {-1}, false, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ground " << c.onGround << " air control " << c.airControl << " last "
                                      << c.moves.back());
    loadCharacter(c.onGround, c.airControl);
    ASSERT_EQ(pc().groundedNow(), c.onGround);
    // Move() sets speed and facing within the call, so no frame is needed before the checks.
    for (float m : c.moves) pc().Move(m, false, false);
    EXPECT_EQ(pc().facingRight(), c.facingRight);
    // Turning mirrors the object: the sign of its x scale has to agree with the facing.
    EXPECT_EQ(object("Character").transform().localScale().x > 0, c.facingRight);
    EXPECT_FLOAT_EQ(body("Character").velocity().x, c.vx);
  }
}

TEST_F(PlatformerTest, TheJumpButtonJumpsTwiceBetweenLandings) {
  // He starts in the air without gravity, so no landing can reset the count between the presses,
  // and it goes 1, 2, 2.
  loadCharacter(false, false);
  for (int press = 1; press <= 3; ++press) {
    input().pressKey(engine::Key::Space);
    // The frame notices the press and Move() then carries it out, so the order of the two matters.
    // Releasing the key afterwards makes the next round a new press.
    eng().runFrames(1);
    pc().Move(0, false, false);
    input().releaseKey(engine::Key::Space);
    eng().runFrames(3);
    EXPECT_EQ(pc().jumps(), std::min(press, 2)) << press;
    if (press < 3) {
      EXPECT_GT(body("Character").velocity().y, 5) << press;
    }
    body("Character").setVelocity({0, -1});
  }
  EXPECT_FLOAT_EQ(body("Character").velocity().y, -1) << "the third press does nothing";
}

TEST_F(PlatformerTest, OnScreenJumpPushesOncePerPressWithOneAirJumpPerLanding) {
  loadCharacter(true, false);
  ASSERT_TRUE(pc().groundedNow());
  pc().jumpfun();
  eng().runFrames(2);
  float once = body("Character").velocity().y;
  // The force of 400 acts for one physics step of 0.02 seconds, which gives a speed of about 8; a
  // second push would bring it near 16.
  EXPECT_NEAR(once, 400 * 0.02f, 0.5) << "one push, not two";
  eng().runFrames(10);  // clear of the ground test
  ASSERT_FALSE(pc().groundedNow());
  pc().jumpfun();  // the air jump
  eng().runFrames(2);
  EXPECT_TRUE(pc().airJumpUsed());
  EXPECT_GT(body("Character").velocity().y, once - 2);
  // A slow fall as a starting point: a push would turn the speed upwards, so a value below 0 after
  // the frame means that none came.
  body("Character").setVelocity({0, -1});
  pc().jumpfun();  // used up
  eng().runFrames(1);
  EXPECT_LT(body("Character").velocity().y, 0);
  // Two seconds are enough to fall back to the floor, where the air jump is restored.
  eng().runFrames(120);
  ASSERT_TRUE(pc().groundedNow());
  EXPECT_FALSE(pc().airJumpUsed()) << "the landing gives it back";

  // The switch affects the jump in the air alone: the press on the ground still lifts him, as the
  // check twelve frames later shows.
  pc().jumpingEnabled = false;
  pc().jumpfun();
  eng().runFrames(12);
  ASSERT_FALSE(pc().groundedNow());
  float up = body("Character").velocity().y;
  pc().jumpfun();
  eng().runFrames(1);
  // Gravity alone lowers the speed from one frame to the next, while a push would have raised it.
  EXPECT_LT(body("Character").velocity().y, up) << "no air jump while it is not enabled";
}

}  // namespace

namespace {

TEST_F(RunnerTest, ARunnerReachingTheGoalStopsTheClock) {
  // The clock test above hands over the contact by itself; here the hero runs into the goal
  // through the physics.
  loadRunner("playerS", true, {{"maxSpeed", 8}});
  object("Hero").addComponent<PlayerMovement>();
  engine::Object& goal = eng().createObject("Goal");
  goal.transform().setPosition({6, 0, 0});
  goal.setLayer(10);
  auto& c = goal.addComponent<engine::BoxCollider2D>();
  // A trigger reports the contact without stopping him, and a height of 8 covers him from feet to
  // head.
  c.setIsTrigger(true);
  c.setSize({1, 8});
  // The goal's near edge is at 6 - 0.5 = 5.5, and at a speed of 8 he needs less than a second of
  // these two.
  eng().runFrames(120);
  EXPECT_TRUE(object("Hero").getComponent<PlayerMovement>()->levelComplete());
}

}  // namespace

namespace {

TEST_F(RiderTest, KeysAndTriggersWorkThePedalsAndTouchStillDoes) {
  loadCar();
  object("Pedals").addComponent<PedalKeys>();
  struct Step {
    const char* what;
    std::function<void(engine::Input&)> act;
    // The steps build on one another: each let-go undoes the press before it, so their order must
    // be kept. The left trigger and A work the brake, Right the gas.
    bool gas, brake;
  } steps[] = {
      {"Right held", [](engine::Input& i) { i.pressKey(engine::Key::Right); }, true, false},
      {"Right let go", [](engine::Input& i) { i.releaseKey(engine::Key::Right); }, false, false},
      {"left trigger", [](engine::Input& i) { i.movePadAxis(engine::PadAxis::LeftTrigger, 0.8f); }, false, true},
      {"trigger let go", [](engine::Input& i) { i.movePadAxis(engine::PadAxis::LeftTrigger, 0); }, false, false},
      {"A held", [](engine::Input& i) { i.pressKey(engine::Key::A); }, false, true},
      {"A let go", [](engine::Input& i) { i.releaseKey(engine::Key::A); }, false, false},
  };
  for (const auto& s : steps) {
    s.act(input());
    eng().runFrames(2);
    EXPECT_EQ(gas().GasBasiliyors, s.gas) << s.what;
    EXPECT_EQ(brake().BrakeBasiliyors, s.brake) << s.what;
  }
  gas().GasDown();  // a finger on the on-screen pedal
  // PedalKeys lets go of a pedal when its key is released, not whenever no key is down, so a touch
  // survives these frames.
  eng().runFrames(5);
  EXPECT_TRUE(gas().GasBasiliyors) << "no key held is no reason to let go";
}

TEST_F(RunnerTest, KitPagesFreezeAndResumeAtOne) {
  // Pages and button start the wrong way round, the pages shown and the button hidden, so the
  // first frame has to set all three.
  load("Level1.1",
       {{{"name", "Pages"},
         {"components",
          {{{"type", "KitPages"}, {"PausePage", "Pause"}, {"howtopage", "Help"}, {"pauseButton", "Button"}}}}},
        {{"name", "Pause"}},
        {{"name", "Help"}},
        {{"name", "Button"}, {"active", false}}});
  auto& pages = component<KitPages>("Pages");
  engine::Object& pause = *pages.PausePage;
  engine::Object& help = *pages.howtopage;
  engine::Object& button = *pages.pauseButton;  // hidden, so out of the name search
  // A value other than 1, so that the resume below shows a fixed speed and not a return to the one
  // before the pause.
  eng().setTimeScale(1.09f);
  eng().runFrames(1);
  EXPECT_FALSE(pause.activeSelf());
  EXPECT_FALSE(help.activeSelf());
  EXPECT_TRUE(button.activeSelf());
  pages.GamePauseStop();
  EXPECT_EQ(eng().timeScale(), 0);
  EXPECT_TRUE(pause.activeSelf());
  EXPECT_FALSE(button.activeSelf());
  pages.GamePausePlay();
  EXPECT_EQ(eng().timeScale(), 1) << "the kits' pages resume at exactly 1";
  EXPECT_FALSE(pause.activeSelf());
  pages.howtoPageFun();
  EXPECT_EQ(eng().timeScale(), 0);
  EXPECT_TRUE(help.activeSelf());
  pages.howtoPausePlay();
  EXPECT_EQ(eng().timeScale(), 1);
  EXPECT_FALSE(help.activeSelf());
}

TEST_F(RunnerTest, AFallOrAHazardRaisesTheGameOverOnce) {
  loadRunner("playerS", true, {{"maxSpeed", 8}});
  object("Hero").addComponent<RunnerGameOver>();
  int overs = 0;
  // Declared after the counter it refers to, so it is destroyed first and the event cannot reach a
  // dead variable.
  GameEventManager::Subscription count(GameEventManager::GameOver, [&] { ++overs; });
  auto& death = component<RunnerGameOver>("Hero");
  enter(death, tagged("Ground"));
  EXPECT_EQ(overs, 0);
  // Either tag ends the run, but the second hit falls on a run already over and raises nothing
  // more.
  enter(death, tagged("KillPlane"));
  enter(death, tagged("Enemy"));
  EXPECT_EQ(overs, 1);
  EXPECT_FALSE(component<playerS>("Hero").enabled()) << "he stops running";
}

}  // namespace
