// Aiming through the screen: a ray from the camera through a screen point
// strikes the 3D collider drawn there, and nothing beyond its reach.
#include <gtest/gtest.h>

#include "engine/physics/camera_raycast.h"
#include "support/core_fixture.h"

using namespace engine;

namespace {

TEST(CameraRaycast, TheRayThroughAShownColliderStrikesIt) {
  Engine e(testing_support::coreOptions());
  auto& camObj = e.createObject("Camera");
  camObj.setTag("MainCamera");
  camObj.transform().setPosition({0, 1, -10});
  auto& cam = camObj.addComponent<Camera>();
  cam.orthographic = false;
  auto& target = e.createObject("Target");
  target.transform().setPosition({2, 1, 0});
  target.addComponent<SphereCollider3D>().setRadius(0.5f);
  e.runFrames(2);  // the world takes up the collider in its next step
  auto* physics = e.subsystem<Physics3D>();
  ASSERT_NE(physics, nullptr);

  struct Case {
    Vec3 aimAt;  // a world point whose screen position is aimed through
    float reach;
    bool hits;
  };
  const Case cases[] = {
      {{2, 1, 0}, 100, true},    // straight at it
      {{2, 1.4f, 0}, 100, true},  // near its top edge
      {{-2, 1, 0}, 100, false},  // the other side of the screen
      {{2, 1, 0}, 5, false},     // out of reach (it lies about 9.7 away)
  };
  for (const Case& c : cases) {
    Vec3 screen = cam.worldToScreenPoint(c.aimAt);
    RaycastHit3D hit;
    CameraRay ray;
    bool struck = raycastFromCamera(*physics, cam, {screen.x, screen.y}, c.reach, hit, &ray);
    EXPECT_EQ(struck, c.hits) << "aim at " << c.aimAt.x << "," << c.aimAt.y << " reach " << c.reach;
    EXPECT_NEAR((ray.origin - Vec3{0, 1, -10}).length(), 0, 0.5f) << "the ray starts at the camera";
    if (struck) {
      EXPECT_EQ(hit.object(), &target);
      EXPECT_NEAR((hit.point - Vec3{2, 1, 0}).length(), 0.5f, 0.05f) << "on the sphere's surface";
      EXPECT_LT(hit.point.z, 0.0f) << "the near side";
    }
  }
}

}  // namespace
