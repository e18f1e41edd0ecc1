/*
 * Runs the camera, scrolling-material and effect components on a real engine and compares their
 * results with closed formulas or known frame counts. A scene test builds objects in code, sets
 * fields, advances whole frames with runFrames and then reads transforms, viewport points or
 * material offsets. The shared fixture supplies a tagged main camera and a target object, and the
 * scrolling tests extend it with a sprite on a shared material. Frames last 1/60 s, so sixty of
 * them make one second of game time unless the time scale is changed. Component fields have to be
 * set before the frame that uses them, and for some components before the object becomes active.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/render.h"
#include "engine/render/sprite_renderer.h"
#include "hero_fixture.h"
#include "presentation/CameraController.h"
#include "presentation/CameraShakenew.h"
#include "presentation/ChaseCamera.h"
#include "presentation/DestroyParticle.h"
#include "presentation/KeepViewWidth.h"
#include "presentation/Kemaer.h"
#include "presentation/MaterialOffset.h"
#include "presentation/ParallaxScrollingScript.h"
#include "presentation/SmoothDamp.h"
#include "presentation/SmoothFollowYo.h"
#include "presentation/hitcamshake.h"

namespace {

using engine::Vec3;

// ---- the shared smoothing ------------------------------------------------------

TEST(SmoothDampTest, FrameTimeZeroStandsStill) {
  // A velocity that is not zero makes the check meaningful: a smoothing that still applied it with
  // no time passing would leave the start point.
  Vec3 v{3, -1, 0};
  Vec3 r = presentation::smoothDamp({1, 2, 3}, {10, 20, 30}, v, 0.2f, 0.0f);
  EXPECT_EQ(r, (Vec3{1, 2, 3}));
}

TEST(SmoothDampTest, SmoothingTimeZeroLandsOnTheGoal) {
  Vec3 v;
  Vec3 r = presentation::smoothDamp({0, 0, 0}, {4, -2, 1}, v, 0.0f, 1.0f / 60);
  // Raised to 0.0001 s, the smoothing lands within a hair of the goal.
  EXPECT_NEAR(r.x, 4, 1e-3f);
  EXPECT_NEAR(r.y, -2, 1e-3f);
  EXPECT_NEAR(r.z, 1, 1e-3f);
}

// The exact critically damped motion toward a still goal with omega = 2 /
// smoothTime, for an offset x0 = start - goal and a starting velocity v0:
//   x(t) = (x0 + (v0 + omega x0) t) e^(-omega t)
//   v(t) = (v0 - omega (v0 + omega x0) t) e^(-omega t)
struct Exact {
  float offset, velocity;
};
// Works in double so that the reference adds next to no rounding of its own to the tolerances. For
// x0 = -10, v0 = 0, omega = 10 and t = 0.1, b is -100, so the offset is (-10 - 10) / e, about
// -7.36, and the velocity is 100 / e, about 36.8.
Exact criticallyDamped(float x0, float v0, float omega, float t) {
  const double k = std::exp(-static_cast<double>(omega) * t);
  const double b = v0 + static_cast<double>(omega) * x0;
  return {static_cast<float>((x0 + b * t) * k), static_cast<float>((v0 - omega * b * t) * k)};
}

// Step by step, the smoothing stays on the exact motion (within 0.3% of the
// distance for the position and 1% of it per second for the velocity,
// which its stand-in for the exponential allows), for frame times from a
// 60 Hz frame to the physics step and for starting velocities toward and
// away from the goal; it never moves back nor passes the goal.
TEST(SmoothDampTest, StepsFollowTheExactCriticallyDampedMotion) {
  struct Case {
    const char* name;
    float smoothTime, dt, startSpeed;  // startSpeed along the way to the goal
  };
  const Case cases[] = {
      {"from rest at 60 Hz", 0.2f, 1.0f / 60, 0},
      {"from rest at 30 Hz", 0.2f, 1.0f / 30, 0},
      {"moving away, slow smoothing", 0.5f, 1.0f / 60, -20},
      {"moving toward, physics step", 0.3f, 0.02f, 5},
  };
  const Vec3 start{1, 2, 0}, goal{9, -4, 0};  // 10 m apart
  const Vec3 dir = (goal - start).normalized();
  const float distance = (goal - start).length();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const float omega = 2.0f / c.smoothTime;
    // The velocity is carried from step to step by reference, so p and v together are the whole
    // state of the motion.
    Vec3 p = start, v = dir * c.startSpeed;
    float along = 0;  // distance travelled toward the goal
    const int frames = static_cast<int>(3.0f / c.dt);
    for (int i = 1; i <= frames; ++i) {
      p = presentation::smoothDamp(p, goal, v, c.smoothTime, c.dt);
      // The reference is evaluated from the start for the total time, not from the previous step,
      // so errors that pile up over the steps would show. The offset is start minus goal along
      // dir, which makes it -10 here and lets it rise to 0 on arrival.
      const Exact want = criticallyDamped(-distance, c.startSpeed, omega, static_cast<float>(i) * c.dt);
      const float offset = (p - goal).dot(dir);
      ASSERT_NEAR(offset, want.offset, 0.003f * distance) << "frame " << i;
      ASSERT_NEAR(v.dot(dir), want.velocity, 0.01f * distance) << "frame " << i;
      // Straight along the line to the goal.
      ASSERT_NEAR((p - goal - dir * offset).length(), 0.0f, 1e-4f);
      // A start speed of -20 first carries the point away from the goal, so the check against
      // moving back holds only for the cases that start at rest or toward it. Distance plus offset
      // turns the offset from -10 to 0 into a travelled length from 0 to 10.
      if (c.startSpeed >= 0) {
        EXPECT_GE(distance + offset, along - 1e-5f) << "never moves back";
        along = distance + offset;
      }
      EXPECT_LE(offset, 1e-5f) << "never beyond the goal";
    }
    EXPECT_NEAR((p - goal).length(), 0.0f, 0.01f);
  }
}

TEST(SmoothDampTest, AStepThatWouldPassTheGoalStopsOnIt) {
  Vec3 v{100, 0, 0};  // rushing toward the goal
  Vec3 r = presentation::smoothDamp({9.9f, 0, 0}, {10, 0, 0}, v, 0.2f, 0.1f);
  EXPECT_EQ(r, (Vec3{10, 0, 0}));
  EXPECT_EQ(v, (Vec3{0, 0, 0}));
}

// ---- scenes with a camera --------------------------------------------------------

class CameraScene : public ::testing::Test {
protected:
  // The camera starts at z = -10, which the tests use to see whether depth is kept. The target has
  // no tag yet; a test that needs the player tag sets it itself.
  CameraScene() : eng_(herotest::heroOptions()) {
    cam = &eng_.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 0, -10});
    camera = &cam->addComponent<engine::Camera>();
    target = &eng_.createObject("Hero");
  }
  engine::Engine& eng() { return eng_; }
  Vec3 viewportOfTarget() const { return camera->worldToViewportPoint(target->transform().position()); }

  // Declared first so that the engine exists before the constructor body creates objects in it.
  // The pointers below only refer to those objects and must not be used after the engine is gone.
  engine::Engine eng_;
  engine::Object* cam = nullptr;
  engine::Camera* camera = nullptr;
  engine::Object* target = nullptr;
};

// One follower type under test: the viewport height at which it should hold its target, and the
// function that adds it to the first object with the second as its target. The horizontal point is
// 0.2 in each case and so is not stored.
struct FollowerCase {
  const char* name;
  float viewportY;
  std::function<engine::Component&(engine::Object&, engine::Object&)> attach;
};
// GoogleTest finds this overload by argument lookup and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const FollowerCase& c, std::ostream* os) { *os << c.name; }

// Returns the base class so that one function signature fits each follower type. T needs a target
// field that accepts a transform pointer.
template <class T>
engine::Component& attachFollower(engine::Object& cam, engine::Object& target) {
  auto& f = cam.addComponent<T>();
  f.target = &target.transform();
  return f;
}

class ViewportFollowerTest : public CameraScene, public ::testing::WithParamInterface<FollowerCase> {};

TEST_P(ViewportFollowerTest, HoldsTheTargetAtItsViewportPointEveryFrame) {
  GetParam().attach(*cam, *target);
  target->transform().setPosition({7, 3, 0});
  for (int frame = 0; frame < 30; ++frame) {
    // The target moves before the frame runs, and the viewport point is checked after every single
    // frame, so a follower that smoothed its way or trailed one frame behind would fail.
    target->transform().translate({0.2f, 0.05f * std::sin(frame * 0.5f), 0}, engine::Space::World);
    eng().runFrames(1);
    Vec3 vp = viewportOfTarget();
    ASSERT_NEAR(vp.x, 0.2f, 1e-3f) << "frame " << frame;
    ASSERT_NEAR(vp.y, GetParam().viewportY, 1e-3f) << "frame " << frame;
  }
  EXPECT_FLOAT_EQ(cam->transform().position().z, -10.0f) << "depth unchanged";
}

TEST_P(ViewportFollowerTest, StandsStillWhileTheGameIsPaused) {
  GetParam().attach(*cam, *target);
  target->transform().setPosition({7, 3, 0});
  // The camera first settles on the target while time runs. The later move of the target would
  // shift it by 5 units on both axes if the follower ignored the time scale.
  eng().runFrames(2);
  Vec3 held = cam->transform().position();
  eng().setTimeScale(0);
  target->transform().translate({5, 5, 0}, engine::Space::World);
  eng().runFrames(10);
  EXPECT_EQ(cam->transform().position(), held);
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, ViewportFollowerTest,
    ::testing::Values(FollowerCase{"CameraController", 0.5f, attachFollower<CameraController>},
                      FollowerCase{"CameraControllerkids", 0.4f, attachFollower<CameraControllerkids>},
                      FollowerCase{"CameraControllermavla", 0.2f, attachFollower<CameraControllermavla>}),
    [](const auto& info) { return std::string(info.param.name); });

// A side view that keeps 9.6 units across, growing at most 1.55 times: wide
// and square screens see the scene's own view; upright phones see a wider
// one (a 20:9 phone as wide as the limit allows), the backdrop under the
// camera grown with it, and the follower still holds the hero at its point.
// Turned back to a wide screen, the view is the scene's own again.
TEST_F(CameraScene, KeepViewWidthWidensTheViewOnNarrowScreensOnly) {
  auto* render = eng().subsystem<engine::Render>();
  ASSERT_NE(render, nullptr);
  camera->orthographicSize = 5;
  auto& keep = cam->addComponent<KeepViewWidth>();
  keep.minWidth = 9.6f;
  keep.maxZoom = 1.55f;
  attachFollower<CameraController>(*cam, *target);
  engine::Object& sky = eng().createObject("Sky");
  // As a child of the camera, the sky can be checked for both its world scale and its distance
  // from the camera, which must grow by the same factor on x and y while z stays as it is.
  sky.transform().setParent(&cam->transform(), false);
  sky.transform().setLocalPosition({2, 1, 10});
  sky.transform().setLocalScale({60, 12, 1});
  target->transform().setPosition({7, 3, 0});
  struct Case {
    int w, h;
    float halfHeight;
  } cases[] = {
      {1280, 720, 5},         {1920, 1080, 5}, {1024, 768, 5}, {1080, 1080, 5}, {800, 1280, 9.6f * 1280 / 800 / 2},
      {720, 1600, 5 * 1.55f}, {1280, 720, 5},
  };
  // The tall cases show both rules. At 800x1280 a width of 9.6 needs a half height of 7.68, a zoom
  // of 1.536 and within the limit. At 720x1600 it would need about 10.67, so the limit holds it at
  // 7.75. A square screen already shows 10 units across and needs no change. The first size
  // returns at the end to show that the zoom does not stick.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    render->useOffscreen(c.w, c.h);
    eng().runFrames(1);
    const float zoom = c.halfHeight / 5;
    EXPECT_NEAR(camera->orthographicSize, c.halfHeight, 1e-4f);
    EXPECT_NEAR(keep.zoomOut(), zoom, 1e-5f);
    // The width reached is the wanted 9.6, or less where the zoom limit wins: at 720x1600 it is
    // 15.5 * 0.45, about 6.98.
    EXPECT_GE(2 * camera->orthographicSize * camera->aspect(), std::min(9.6f, 10 * 1.55f * c.w / c.h) - 1e-3f);
    const Vec3 s = sky.transform().lossyScale();
    EXPECT_NEAR(s.x, 60 * zoom, 1e-3f);
    EXPECT_NEAR(s.y, 12 * zoom, 1e-3f);
    EXPECT_NEAR(s.z, 1, 1e-6f) << "depth order untouched";
    const Vec3 offset = sky.transform().position() - cam->transform().position();
    EXPECT_NEAR(offset.x, 2 * zoom, 1e-3f);
    EXPECT_NEAR(offset.y, 1 * zoom, 1e-3f);
    EXPECT_NEAR(offset.z, 10, 1e-3f);
    const Vec3 vp = viewportOfTarget();
    EXPECT_NEAR(vp.x, 0.2f, 1e-3f);
    EXPECT_NEAR(vp.y, 0.5f, 1e-3f);
  }
}

TEST_F(CameraScene, KeepViewWidthLeavesAPerspectiveCameraAlone) {
  auto* render = eng().subsystem<engine::Render>();
  ASSERT_NE(render, nullptr);
  camera->orthographic = false;
  auto& keep = cam->addComponent<KeepViewWidth>();
  // At 800x1280 an orthographic view of half height 5 is only 6.25 units wide, so a minimum of 20
  // would surely widen it. Unchanged size and scale therefore come from the perspective setting.
  keep.minWidth = 20;
  render->useOffscreen(800, 1280);
  eng().runFrames(2);
  EXPECT_EQ(camera->orthographicSize, 5.0f);
  EXPECT_EQ(cam->transform().localScale(), (Vec3{1, 1, 1}));
}

TEST_F(CameraScene, AFollowerWithoutATargetDoesNothing) {
  cam->addComponent<CameraController>();
  target->transform().setPosition({7, 3, 0});
  eng().runFrames(10);
  EXPECT_EQ(cam->transform().position(), (Vec3{0, 0, -10}));
}

// Content refers to components by name, so each name must be registered with a target field. The
// last check tells the types apart by typeid, which would be equal if one were just an alias of
// another.
TEST_F(CameraScene, TheFamilyIsThreeRegisteredTypes) {
  for (const char* name : {"CameraController", "CameraControllerkids", "CameraControllermavla"}) {
    const engine::TypeInfo* t = engine::Registry::instance().find(name);
    ASSERT_TRUE(t) << name;
    EXPECT_TRUE(t->field("target")) << name;
  }
  EXPECT_NE(engine::Registry::instance().find(typeid(CameraController)),
            engine::Registry::instance().find(typeid(CameraControllerkids)));
}

// ---- SmoothFollowYo ------------------------------------------------------------

// A follower set up as content does: fields first, then the creation hook.
SmoothFollowYo& addFollower(engine::Object& on, engine::Object& target, Vec3 offset, float smoothTime = 0.2f,
                            bool physics = false) {
  bool wasActive = on.activeSelf();
  // Switching the object off holds back the hook until the fields are set; otherwise it would run
  // inside addComponent with the defaults. The earlier state is put back afterwards, so an object
  // that was inactive stays so.
  on.setActive(false);
  auto& f = on.addComponent<SmoothFollowYo>();
  f.target = &target.transform();
  f.cameraOffset = offset;
  f.smoothDampTime = smoothTime;
  f.usePhysicsStep = physics;
  on.setActive(wasActive);
  return f;
}

// The offset is subtracted from the target's position: 5 - (-2) = 7, 1 - (-1) = 2 and 0 - 10 =
// -10. Two seconds at a smoothing time of 0.05 s leave no visible lag.
TEST_F(CameraScene, SmoothFollowUsesTheOffsetAsItIsWithoutACameraOnTheTarget) {
  target->transform().setPosition({5, 1, 0});
  addFollower(*cam, *target, {-2, -1, 10}, 0.05f);
  eng().runFrames(120);
  Vec3 p = cam->transform().position();
  EXPECT_NEAR(p.x, 7, 1e-2f);
  EXPECT_NEAR(p.y, 2, 1e-2f);
  EXPECT_NEAR(p.z, -10, 1e-2f);
}

TEST_F(CameraScene, SmoothFollowMirrorsTheOffsetWhileTheTargetsCameraStandsOrGoesLeft) {
  target->transform().setPosition({5, 1, 0});
  target->addComponent<engine::Camera>();  // standing: velocity 0
  auto& f = addFollower(*cam, *target, {-2, -1, 10}, 0.05f);
  eng().runFrames(120);
  EXPECT_NEAR(cam->transform().position().x, 3, 1e-2f) << "5 - (+2)";
  EXPECT_EQ(f.transform.get(), &cam->transform());
}

// With a camera on the target, its direction picks the sign of the x offset: moving right keeps
// it, so the follower sits 2 ahead at +2, and moving left flips it to -2. The mover runs at 3
// units per second, so with a smoothing time of 0.01 s the lag is about 0.03, well inside the
// tolerance of 0.1. Each direction gets a new pair so that no velocity carries over.
TEST_F(CameraScene, SmoothFollowMirrorsByTheWayTheTargetsCameraMoves) {
  for (float step : {0.05f, -0.05f}) {
    engine::Object& mover = eng().createObject("Mover");
    mover.addComponent<engine::Camera>();
    engine::Object& follower = eng().createObject("Follower");
    addFollower(follower, mover, {-2, 0, 0}, 0.01f);
    for (int i = 0; i < 60; ++i) {
      mover.transform().translate({step, 0, 0}, engine::Space::World);
      eng().runFrames(1);
    }
    float expected = mover.transform().position().x + (step > 0 ? 2.0f : -2.0f);
    EXPECT_NEAR(follower.transform().position().x, expected, 0.1f) << "step " << step;
    eng().destroy(&mover);
    eng().destroy(&follower);
    eng().runFrames(1);
  }
}

TEST_F(CameraScene, SmoothFollowLagsBehindThenCatchesUpAndHoldsWhenPaused) {
  target->transform().setPosition({0, 0, 0});
  addFollower(*cam, *target, {0, 0, 10});
  // The camera already stands where the offset puts it, so this frame starts the follower without
  // moving it, and the later jump of the target is the only cause of motion.
  eng().runFrames(1);
  target->transform().setPosition({10, 0, 0});
  eng().runFrames(3);
  float x = cam->transform().position().x;
  EXPECT_GT(x, 0.1f);
  EXPECT_LT(x, 9.0f) << "smoothed, not a jump";
  eng().setTimeScale(0);
  eng().runFrames(10);
  EXPECT_FLOAT_EQ(cam->transform().position().x, x);
}

TEST_F(CameraScene, SmoothFollowInThePhysicsStepMovesOnlyOnSteps) {
  addFollower(*cam, *target, {0, 0, 10}, 0.2f, true);
  eng().runFrames(1);
  target->transform().setPosition({10, 0, 0});
  // With 1/60 s frames and 0.02 s steps, every sixth frame has no step.
  int unchanged = 0;
  float last = cam->transform().position().x;
  for (int i = 0; i < 12; ++i) {
    eng().runFrames(1);
    float now = cam->transform().position().x;
    // Exact comparison is right here, because a frame without a step leaves the position
    // unwritten. Twelve frames cover 0.2 s, which holds ten steps of 0.02 s, so two frames are
    // left without one.
    if (now == last) ++unchanged;
    last = now;
  }
  EXPECT_EQ(unchanged, 2);
}

// ---- ChaseCamera, Kemaer ----------------------------------------------------------

TEST_F(CameraScene, ChaseCameraRunsTwentyUnitsPerSecondAndStopsWhenPaused) {
  cam->addComponent<ChaseCamera>();
  eng().runFrames(60);
  EXPECT_NEAR(cam->transform().position().x, 20.0f, 1e-3f);
  eng().setTimeScale(0.5f);
  // At half speed 240 frames are 2 s of game time, adding 40 units to the 20 already covered.
  eng().runFrames(240);
  EXPECT_NEAR(cam->transform().position().x, 60.0f, 1e-3f) << "scaled time";
  eng().setTimeScale(0);
  float x = cam->transform().position().x;
  eng().runFrames(60);
  EXPECT_EQ(cam->transform().position().x, x) << "stands still from the first paused frame";
  EXPECT_EQ(cam->transform().position().y, 0.0f);
}

TEST_F(CameraScene, KemaerCopiesThePosition) {
  // The component sits on one object and moves another: the object in kamera takes the position of
  // hedef. All three coordinates are copied, so the camera's depth becomes 6 instead of staying at
  // -10.
  auto& k = target->addComponent<Kemaer>();
  engine::Object& goal = eng().createObject("Goal");
  goal.transform().setPosition({4, 5, 6});
  k.hedef = &goal.transform();
  k.kamera = cam;
  eng().runFrames(1);
  EXPECT_EQ(cam->transform().position(), (Vec3{4, 5, 6}));
}

// ---- the rotational shake -----------------------------------------------------

TEST_F(CameraScene, RotationalShakeRunsTwelveFramesOnXAndYOnly) {
  auto& s = cam->addComponent<CameraShakenew>();
  eng().runFrames(1);
  EXPECT_FALSE(s.Shaking);
  // A fixed seed draws the same rotations on each run, which keeps the exact comparisons below
  // repeatable.
  engine::Random::seed(7);
  s.DoShake();
  engine::Quat start = s.originalRotation();
  int disturbed = 0;
  // Twenty frames outlast the shake, so it has to end by itself. Counting 0.11 down by 0.01
  // suggests eleven frames, but rounding leaves a tiny remainder above zero that gives a twelfth.
  for (int i = 0; i < 20; ++i) {
    engine::Quat before = cam->transform().rotation();
    eng().runFrames(1);
    engine::Quat after = cam->transform().rotation();
    if (!(after == before)) ++disturbed;
  }
  EXPECT_EQ(disturbed, 12) << "0.11 in steps of 0.01 in single precision";
  EXPECT_FALSE(s.Shaking);
  engine::Quat last = cam->transform().rotation();
  EXPECT_NEAR(last.z, start.z, 1e-6f);
  EXPECT_FALSE(last == start) << "the camera keeps its last shaken rotation";
}

TEST_F(CameraScene, ASecondShakeStartsFromTheShakenRotation) {
  auto& s = cam->addComponent<CameraShakenew>();
  eng().runFrames(1);
  s.DoShake();
  eng().runFrames(4);
  engine::Quat shaken = cam->transform().rotation();
  // A call during a running shake takes the current, already shaken rotation as its new base and
  // sets the intensity back to 0.11. Nothing returns to the rotation held before the first shake.
  s.DoShake();
  EXPECT_EQ(s.originalRotation(), shaken);
  EXPECT_FLOAT_EQ(s.shakeIntensity(), 0.11f);
}

TEST_F(CameraScene, HitTriggerShakesTheMainCameraForThePlayerOnly) {
  auto& s = cam->addComponent<CameraShakenew>();
  engine::Object& zone = eng().createObject("Boulder");
  auto& hit = zone.addComponent<hitcamshake>();
  engine::Object& enemy = eng().createObject("Soldier");
  enemy.setTag("Enemy");
  eng().runFrames(1);
  engine::Contact2D c;
  c.object = &enemy;
  // The trigger hook is called directly, so no bodies or colliders are needed. The component is
  // given no camera and must reach the shake on the main camera by itself; the tag of the
  // contact's object decides whether it does.
  hit.onTriggerEnter2D(c);
  EXPECT_FALSE(s.Shaking);
  target->setTag("Player");
  c.object = target;
  hit.onTriggerEnter2D(c);
  EXPECT_TRUE(s.Shaking);
}

// ---- scrolling materials ---------------------------------------------------------

class ScrollScene : public CameraScene {
protected:
  // The starting offset is not zero on either axis, so a restored value or an untouched axis can
  // be told from a cleared one. The sprite shares this very material, which lets the tests read
  // what the scripts write.
  ScrollScene() {
    material = std::make_shared<engine::Material>();
    material->name = "sky";
    material->mainTextureOffset = {0.25f, 0.5f};
    back = &eng().createObject("Sky");
    auto& r = back->addComponent<engine::SpriteRenderer>();
    r.setSharedMaterial(material, "sky");
  }
  std::shared_ptr<engine::Material> material;
  engine::Object* back = nullptr;
};

TEST_F(ScrollScene, ParallaxFollowsTheClockAndRestoresWhenSwitchedOff) {
  auto& p = back->addComponent<ParallaxScrollingScript>();
  p.scrollSpeed = 0.3f;
  // The offset is remembered as soon as the component is added, before any frame can overwrite it.
  EXPECT_EQ(p.saved(), (engine::Vec2{0.25f, 0.5f}));
  eng().runFrames(300);  // 5 s
  double t = eng().time().time;
  // Scrolling replaces the x offset and does not add to the 0.25 it started with. About 5 s at 0.3
  // give 1.5, which wraps to 0.5.
  double expected = std::fmod(t * 0.3, 1.0);
  EXPECT_NEAR(material->getTextureOffset("_MainTex").x, expected, 1e-4);
  EXPECT_FLOAT_EQ(material->getTextureOffset("_MainTex").y, 0.5f);
  eng().setTimeScale(0);
  float held = material->mainTextureOffset.x;
  eng().runFrames(30);
  EXPECT_FLOAT_EQ(material->mainTextureOffset.x, held) << "game time stands still";
  p.setEnabled(false);
  EXPECT_EQ(material->mainTextureOffset, (engine::Vec2{0.25f, 0.5f}));
}

TEST_F(ScrollScene, ParallaxWrapsBackwardScrollIntoZeroToOne) {
  auto& p = back->addComponent<ParallaxScrollingScript>();
  p.scrollSpeed = -0.7f;
  eng().runFrames(100);
  float x = material->mainTextureOffset.x;
  EXPECT_GE(x, 0.0f);
  EXPECT_LT(x, 1.0f);
  // fmod keeps the sign of its first argument, so the added 1 brings the result into range: about
  // 1.667 s at -0.7 give -1.167, then -0.167, then 0.833.
  double expected = std::fmod(eng().time().time * -0.7, 1.0) + 1.0;
  EXPECT_NEAR(x, expected, 1e-4);
}

TEST_F(ScrollScene, MaterialOffsetWrapsPastTenAFrameLate) {
  auto& m = back->addComponent<MaterialOffset>();
  m.mat = {"sky", material};
  m.speed = {3, 0};
  int frames = 0;
  // The offset starts at zero, which is also the sign of a wrap, so the frame count lets the loop
  // begin. Each frame adds 3 / 60 = 0.05, so passing 10 takes about 200 frames, and the bound of
  // 400 stops the test if no wrap comes.
  while (m.offset.x != 0.0f || frames == 0) {
    eng().runFrames(1);
    ++frames;
    ASSERT_LT(frames, 400);
  }
  EXPECT_NEAR(frames / 60.0, 10.0 / 3.0, 0.05) << "about 3.4 s";
  // The frame that passes 10 shows its value; the reset one goes out next frame.
  EXPECT_GT(material->mainTextureOffset.x, 10.0f);
  eng().runFrames(1);
  EXPECT_NEAR(material->mainTextureOffset.x, 0.05f, 1e-4f);
}

TEST_F(ScrollScene, MaterialOffsetWrapsEachAxisBothWays) {
  auto& m = back->addComponent<MaterialOffset>();
  m.mat = {"sky", material};
  // One frame adds 1/60, about 0.0167, which is more than the missing 0.01, so both axes pass
  // their limit of 10 or -10 in the same frame.
  m.offset = {-9.99f, 9.99f};
  m.speed = {-1, 1};
  eng().runFrames(1);
  EXPECT_EQ(m.offset.x, 0.0f);
  EXPECT_EQ(m.offset.y, 0.0f);
}

// ---- finished effects ------------------------------------------------------------

TEST_F(CameraScene, AnEffectThatNeverPlaysGoesInItsFirstFrame) {
  engine::Object& fx = eng().createObject("Sparks");
  fx.setActive(false);  // as content does: fields first, hooks after
  auto& ps = fx.addComponent<engine::ParticleSystem>();
  ps.playOnAwake = false;
  fx.addComponent<DestroyParticle>();
  fx.setActive(true);
  // The handle turns false once its object is destroyed, so the test can ask about the effect
  // without touching the reference, which is no longer valid by then.
  engine::Handle<engine::Object> h(&fx);
  eng().runFrames(1);
  EXPECT_FALSE(h);
}

TEST_F(CameraScene, AnEffectGoesOnceItHasStopped) {
  engine::Object& fx = eng().createObject("Sparks");
  fx.setActive(false);
  auto& ps = fx.addComponent<engine::ParticleSystem>();
  ps.looping = false;
  ps.duration = 0.5f;
  ps.startLifetime = 0.3f;
  fx.addComponent<DestroyParticle>();
  fx.setActive(true);
  engine::Handle<engine::Object> h(&fx);
  // Emission lasts 0.5 s and the last particles live 0.3 s longer, so the effect is over after
  // about 48 frames. Twenty frames are well before that and eighty well after.
  eng().runFrames(20);
  ASSERT_TRUE(h) << "still playing";
  eng().runFrames(60);
  EXPECT_FALSE(h);
}

}  // namespace
