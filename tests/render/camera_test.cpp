// Cameras: conversions between world, viewport and screen points for
// orthographic and perspective views, the main camera, and its velocity.
#include "render_fixture.h"

using namespace engine;

namespace {

void expectVec(Vec3 a, Vec3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class CameraTest : public render_test::RenderFixture {};

}  // namespace

TEST_F(CameraTest, OrthographicViewportPointsMapOntoTheViewRectangle) {
  // 320x180, size 5: the view is 10 units high and 160/9 units wide.
  Camera& cam = camera({2, 1, -10});
  const float halfW = 5.0f * 320 / 180;
  struct Case {
    Vec3 viewport;
    Vec3 world;
  } cases[] = {
      {{0.5f, 0.5f, 10}, {2, 1, 0}},
      {{0, 0, 10}, {2 - halfW, -4, 0}},
      {{1, 1, 10}, {2 + halfW, 6, 0}},
      {{0.2f, 0.5f, 10}, {2 - 0.6f * halfW, 1, 0}},
      {{0.2f, 0.4f, 4}, {2 - 0.6f * halfW, 0, -6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.viewport.x);
    expectVec(cam.viewportToWorldPoint(c.viewport), c.world);
    expectVec(cam.worldToViewportPoint(c.world), c.viewport);
  }
}

TEST_F(CameraTest, ScreenPointsArePixelsFromTheBottomLeft) {
  Camera& cam = camera();
  expectVec(cam.worldToScreenPoint({0, 0, 0}), {160, 90, 10});
  expectVec(cam.worldToScreenPoint({1, 2, 0}), {178, 126, 10});
  expectVec(cam.screenToWorldPoint({178, 126, 10}), {1, 2, 0});
  Vec2 p = cam.worldToPixel({1, 2, 0});
  EXPECT_NEAR(p.x, 178, 1e-3);
  EXPECT_NEAR(p.y, 54, 1e-3);  // pixel rows run down
  EXPECT_NEAR(cam.unitsPerPixel(10), 1.0f / 18, 1e-5);
}

TEST_F(CameraTest, ACameraRectangleNarrowsTheView) {
  Camera& cam = camera();
  cam.rect = {0.5f, 0, 0.5f, 1};  // the right half of the screen
  EXPECT_FLOAT_EQ(cam.pixelWidth(), 160);
  expectVec(cam.viewportToScreenPoint({0, 0, 0}), {160, 0, 0});
  expectVec(cam.screenToViewportPoint({240, 90, 3}), {0.5f, 0.5f, 3});
  // The aspect is that of the half: 160x180.
  expectVec(cam.viewportToWorldPoint({1, 0.5f, 10}), {5.0f * 160 / 180, 0, 0});
}

TEST_F(CameraTest, PerspectiveViewsWidenWithDepth) {
  Camera& cam = camera({0, 0, -10});
  cam.orthographic = false;
  cam.fieldOfView = 90;  // half height equals the depth
  expectVec(cam.viewportToWorldPoint({0.5f, 1, 10}), {0, 10, 0});
  expectVec(cam.viewportToWorldPoint({0.5f, 1, 20}), {0, 20, 10});
  Vec3 v = cam.worldToViewportPoint({0, 5, 0});
  expectVec(v, {0.5f, 0.75f, 10});
  CameraRay ray = cam.screenPointToRay({160, 180});
  EXPECT_NEAR(ray.direction.y, std::sqrt(0.5f), 1e-3);
  EXPECT_NEAR(ray.direction.z, std::sqrt(0.5f), 1e-3);
  expectVec(ray.getPoint(0), cam.viewportToWorldPoint({0.5f, 1, cam.nearClipPlane}));
}

TEST_F(CameraTest, OrthographicRaysRunStraightAhead) {
  Camera& cam = camera({0, 0, -10});
  CameraRay ray = cam.screenPointToRay({178, 90});
  expectVec(ray.direction, {0, 0, 1});
  expectVec(ray.origin, {1, 0, -10 + cam.nearClipPlane});
}

TEST_F(CameraTest, TheRotationTurnsTheView) {
  Camera& cam = camera();
  cam.transform().setRotation(Quat::euler({0, 0, 90}));
  // Turned a quarter to the left: the viewport's right edge is the world's up.
  expectVec(cam.viewportToWorldPoint({0.5f, 1, 10}), {-5, 0, 0});
  expectVec(cam.worldToViewportPoint({-5, 0, 0}), {0.5f, 1, 10});
}

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(*engine_), nullptr);
  auto& other = engine_->createObject("Other");
  other.addComponent<Camera>();
  EXPECT_EQ(Camera::main(*engine_), nullptr);
  Camera& cam = camera();
  EXPECT_EQ(Camera::main(*engine_), &cam);
  cam.setEnabled(false);
  EXPECT_EQ(Camera::main(*engine_), nullptr);
}

TEST_F(CameraTest, VelocityFollowsTheLastFramesMovement) {
  Camera& cam = camera();
  frame();
  cam.transform().translate({1, 0, 0}, Space::World);
  frame();
  EXPECT_NEAR(cam.velocity().x, 60, 1e-2);
  frame();
  EXPECT_NEAR(cam.velocity().x, 0, 1e-4);
  // Paused: no time passes, so nothing moves.
  engine_->setTimeScale(0);
  frame();
  EXPECT_EQ(cam.velocity().x, 0);
}
