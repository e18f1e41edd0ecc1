// The 3D physics layer: collision starts on both objects, arrows that stick,
// kinematic bodies following their transforms, velocity changes, angular
// velocity in degrees, ray casts, bodies switched off and on again (as
// pooled arrows are) behaving as new ones, which kinds of body meet, bodies
// changing kind in place, a body riding on another, the layer matrix, and
// colliders off their centre.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics3d.h"
#include "support/core_fixture.h"

using namespace engine;

namespace {

class HitLog : public Component {
public:
  std::vector<std::string>* out = nullptr;
  void onCollisionEnter3D(const Contact3D& c) override {
    ASSERT_TRUE(c.object && c.object->alive());
    ASSERT_TRUE(c.collider && c.collider->alive());
    if (out) out->push_back(object().name() + ": enter " + c.object->name() + " " + c.tag());
  }
};

// Sticks into what it hits when that is tagged "Target", and lets the target fall.
class StickyArrow : public Component {
public:
  int hits = 0;
  void onCollisionEnter3D(const Contact3D& c) override {
    ++hits;
    if (c.tag() != "Target") return;
    auto* body = getComponent<Body3D>();
    body->setVelocity({});
    body->setIsKinematic(true);
    transform().setParent(&c.object->transform(), true);
    if (auto* tb = c.object->getComponent<Body3D>()) tb->setIsKinematic(false);
  }
};

class Physics3DTest : public ::testing::Test {
protected:
  Engine e{testing_support::coreOptions("physics_content")};
  Physics3D& physics = *e.subsystem<Physics3D>();
  std::vector<std::string> log;

  Object& make(const std::string& name, Vec3 pos, const std::string& tag = "Untagged") {
    Object& o = e.createObject(name);
    o.transform().setPosition(pos);
    o.setTag(tag);
    o.addComponent<HitLog>().out = &log;
    return o;
  }
  Body3D& body(Object& o, bool kinematic, bool gravity = true) {
    auto& b = o.addComponent<Body3D>();
    b.setIsKinematic(kinematic);
    b.setUseGravity(gravity);
    return b;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) physics.fixedStep(0.02f);
  }
  template <class P>
  bool stepUntil(P pred, int limit = 300) {
    for (int i = 0; i < limit; ++i) {
      if (pred()) return true;
      physics.fixedStep(0.02f);
    }
    return pred();
  }
  int count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }
};

TEST_F(Physics3DTest, AnArrowHittingAHangingTargetSticksAndTheTargetFalls) {
  Object& target = make("Target", {10, 5, 0}, "Target");
  body(target, true);
  target.addComponent<BoxCollider3D>().setSize({1, 2, 2});
  Object& arrow = make("Arrow", {0, 5, 0}, "Arrow");
  Body3D& ab = body(arrow, false, false);
  arrow.addComponent<CapsuleCollider3D>().setDirection(0);
  arrow.getComponent<CapsuleCollider3D>()->setRadius(0.1f);
  arrow.getComponent<CapsuleCollider3D>()->setHeight(1.0f);
  auto& sticky = arrow.addComponent<StickyArrow>();
  steps(5);
  EXPECT_NEAR(target.transform().position().y, 5.0f, 1e-5f);  // kinematic: hangs
  ab.addVelocityChange({25, 0, 0});
  ASSERT_TRUE(stepUntil([&] { return sticky.hits > 0; }));
  EXPECT_EQ(count("Arrow: enter Target Target"), 1);
  EXPECT_EQ(count("Target: enter Arrow Arrow"), 1);
  EXPECT_EQ(arrow.transform().parent(), &target.transform());
  EXPECT_TRUE(ab.isKinematic());
  Vec3 offset = arrow.transform().position() - target.transform().position();
  steps(30);
  // The target falls and carries the arrow stuck in it.
  EXPECT_LT(target.transform().position().y, 3.5f);
  Vec3 now = arrow.transform().position() - target.transform().position();
  EXPECT_NEAR((now - offset).length(), 0.0f, 1e-3f);
  // Its body went along too.
  EXPECT_NEAR(ab.nativeBody()->getWorldTransform().getOrigin().y(), arrow.transform().position().y, 1e-3f);
  // Staying in touch is not a new start.
  EXPECT_EQ(count("Arrow: enter Target Target"), 1);
}

TEST_F(Physics3DTest, AVelocityChangeIgnoresMassAndAnImpulseDoesNot) {
  struct Case {
    float mass;
    ForceMode3D mode;
    float expect;
  };
  const Case cases[] = {
      {1, ForceMode3D::VelocityChange, 4}, {10, ForceMode3D::VelocityChange, 4},
      {1, ForceMode3D::Impulse, 4},        {10, ForceMode3D::Impulse, 0.4f},
  };
  float z = 0;
  for (const auto& c : cases) {
    Object& o = make("Ball", {0, 0, z});
    z += 5;
    Body3D& b = body(o, false, false);
    b.setMass(c.mass);
    o.addComponent<SphereCollider3D>();
    steps(1);
    b.addForce({4, 0, 0}, c.mode);
    steps(1);
    EXPECT_NEAR(b.velocity().x, c.expect, 1e-3f) << "mass " << c.mass;
    EXPECT_NEAR(o.transform().position().x, c.expect * 0.02f, 1e-3f);
  }
}

TEST_F(Physics3DTest, AngularVelocityIsInDegreesPerSecondAsIn2D) {
  Object& o = make("Wheel", {0, 0, 0});
  Body3D& b = body(o, false, false);
  b.setAngularDrag(0);
  o.addComponent<SphereCollider3D>();
  steps(1);
  b.setAngularVelocity({0, 0, 90});
  EXPECT_NEAR(b.angularVelocity().z, 90.0f, 1e-3f);
  steps(25);  // half a second
  EXPECT_NEAR(o.transform().eulerAngles().z, 45.0f, 0.5f);
  EXPECT_NEAR(b.angularVelocity().z, 90.0f, 1e-2f);
}

TEST_F(Physics3DTest, KinematicBodiesFollowTheirTransformsAndDynamicOnesMoveTheirObjects) {
  Object& pusher = make("Pusher", {0, 0, 0});
  Body3D& pb = body(pusher, true);
  pusher.addComponent<BoxCollider3D>();
  Object& ball = make("Ball", {0, 10, 0});
  body(ball, false);
  ball.addComponent<SphereCollider3D>();
  steps(25);
  EXPECT_NEAR(ball.transform().position().y, 10 - 0.5f * 9.81f * 0.25f, 0.15f);
  EXPECT_NEAR(pusher.transform().position().y, 0.0f, 1e-6f);  // no gravity on kinematic bodies
  pusher.transform().setPosition({3, 1, 0});
  steps(1);
  btVector3 p = pb.nativeBody()->getWorldTransform().getOrigin();
  EXPECT_NEAR(p.x(), 3.0f, 1e-5f);
  EXPECT_NEAR(p.y(), 1.0f, 1e-5f);
  RaycastHit3D hit;
  ASSERT_TRUE(physics.raycast({3, 10, 0}, {0, -1, 0}, 20, hit));
  EXPECT_EQ(hit.collider, pusher.getComponent<BoxCollider3D>());
  EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
  // Switching the kinematic switch off lets it fall.
  pb.setIsKinematic(false);
  steps(10);
  EXPECT_LT(pusher.transform().position().y, 0.9f);
}

TEST_F(Physics3DTest, ABodyMovedByCodeBeforeItsShapeIsBuiltKeepsItsShapeOnIt) {
  Object& target = make("Target", {0, 0, 0});
  body(target, true);
  target.addComponent<BoxCollider3D>();
  target.transform().setPosition({0, 0, 30});
  RaycastHit3D hit;
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
  EXPECT_NEAR(hit.distance, 29.5f, 1e-3f);
}

TEST_F(Physics3DTest, RayCastsFindTheNearestColliderWithinTheDistance) {
  Object& nearBox = make("Near", {0, 0, 5});
  nearBox.addComponent<BoxCollider3D>().setSize({2, 2, 2});
  Object& farBall = make("Far", {0, 0, 20});
  farBall.addComponent<SphereCollider3D>().setRadius(1);
  nearBox.setLayer(e.layerIndex("Enemy"));
  // A body with two colliders on children: the ray reports the child it met.
  Object& rig = make("Rig", {10, 0, 0});
  body(rig, true);
  Object& left = e.createObject("Left", &rig);
  left.transform().setLocalPosition({0, -2, 0});
  left.addComponent<BoxCollider3D>();
  Object& right = e.createObject("Right", &rig);
  right.transform().setLocalPosition({0, 2, 0});
  right.addComponent<SphereCollider3D>().setCenter({0, 0.5f, 0});
  struct Case {
    const char* name;
    Vec3 origin, dir;
    float maxDistance;
    uint32_t mask;
    const Object* expect;
    float distance;
  };
  uint32_t all = 0xffffffffu;
  uint32_t notEnemy = ~(1u << e.layerIndex("Enemy"));
  const Case cases[] = {
      {"nearest first", {0, 0, 0}, {0, 0, 1}, 1000, all, &nearBox, 4},
      {"direction need not be unit", {0, 0, 0}, {0, 0, 7}, 1000, all, &nearBox, 4},
      {"too short", {0, 0, 0}, {0, 0, 1}, 3.9f, all, nullptr, 0},
      {"masked layer is passed through", {0, 0, 0}, {0, 0, 1}, 1000, notEnemy, &farBall, 19},
      {"pointing away", {0, 0, 0}, {0, 0, -1}, 1000, all, nullptr, 0},
      {"child box of a body", {10, -2, -10}, {0, 0, 1}, 100, all, &left, 9.5f},
      {"child sphere with a centre", {10, 2.5f, -10}, {0, 0, 1}, 100, all, &right, 9.5f},
      {"zero direction", {0, 0, 0}, {0, 0, 0}, 100, all, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit3D hit;
    bool got = physics.raycast(c.origin, c.dir, c.maxDistance, hit, LayerMask{c.mask});
    ASSERT_EQ(got, c.expect != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.object(), c.expect);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    Vec3 want = c.origin + c.dir.normalized() * c.distance;
    EXPECT_NEAR((hit.point - want).length(), 0.0f, 1e-3f);
  }
  // A collider switched off is no longer hit.
  nearBox.getComponent<BoxCollider3D>()->setEnabled(false);
  RaycastHit3D hit;
  ASSERT_TRUE(physics.raycast({0, 0, 0}, {0, 0, 1}, 1000, hit));
  EXPECT_EQ(hit.object(), &farBall);
}

class DestroyOnHit : public Component {
public:
  void onCollisionEnter3D(const Contact3D& c) override {
    engine().destroy(c.object);
    engine().destroy(&object());
  }
};

TEST_F(Physics3DTest, DestroyingBothObjectsInsideTheHookIsSafe) {
  Object& ground = make("Ground", {0, 0, 0});
  ground.addComponent<BoxCollider3D>().setSize({20, 1, 20});
  Handle<Object> balls[3];
  for (int i = 0; i < 3; ++i) {
    Object& b = make("Ball" + std::to_string(i), {static_cast<float>(i) * 3, 1.0f, 0});
    body(b, false);
    b.addComponent<SphereCollider3D>();
    b.addComponent<DestroyOnHit>();
    balls[i].reset(&b);
  }
  Handle<Object> groundH(&ground);
  ASSERT_TRUE(stepUntil([&] { return count("Ground: enter Ball0 Untagged") > 0; }));
  steps(2);
  e.runFrames(1);
  EXPECT_FALSE(groundH);
  for (auto& b : balls) EXPECT_FALSE(b);
  steps(10);
}

TEST_F(Physics3DTest, BodiesAndCollidersComeFromSceneFiles) {
  ASSERT_TRUE(e.loadSceneFile(std::string(GAME_TEST_DATA) + "/physics_content/scenes/Bodies.json"));
  Object* target = e.find("Target3D");
  Object* arrow = e.find("Arrow3D");
  ASSERT_TRUE(target && arrow);
  EXPECT_TRUE(target->getComponent<Body3D>()->isKinematic());
  EXPECT_FLOAT_EQ(target->getComponent<Body3D>()->mass(), 2.0f);
  EXPECT_FALSE(arrow->getComponent<Body3D>()->useGravity());
  EXPECT_NEAR(arrow->getComponent<Body3D>()->velocity().z, 20.0f, 1e-5f);
  // The box is raised by its centre: a ray at y = 1.9 still meets it, one at 2.1 does not.
  RaycastHit3D hit;
  ASSERT_TRUE(physics.raycast({0, 1.9f, 0}, {0, 0, 1}, 100, hit));
  EXPECT_EQ(hit.object(), target);
  EXPECT_NEAR(hit.point.z, 49.0f, 1e-3f);
  EXPECT_FALSE(physics.raycast({0, 2.1f, 0}, {0, 0, 1}, 100, hit));
  arrow->addComponent<HitLog>().out = &log;
  ASSERT_TRUE(stepUntil([&] { return !log.empty(); }, 60));
  EXPECT_EQ(log.front(), "Arrow3D: enter Target3D Target");
}

// A pooled arrow: switched off after each flight and on again for the next.
// Each time it must fly, strike, stop the ray and start at rest as a new one
// would, on the same Bullet body (switching on does not rebuild it).
TEST_F(Physics3DTest, AnArrowSwitchedOffAndOnAgainFliesStrikesAndStopsRaysAsANewOne) {
  Object& target = make("Target", {10, 5, 0}, "Target");
  body(target, true);
  target.addComponent<BoxCollider3D>().setSize({1, 2, 2});
  Object& arrow = make("Arrow", {0, 5, 0}, "Arrow");
  Body3D& ab = body(arrow, false, false);
  auto& shaft = arrow.addComponent<CapsuleCollider3D>();
  shaft.setDirection(0);
  shaft.setRadius(0.1f);
  shaft.setHeight(1.0f);
  steps(1);
  const btRigidBody* first = ab.nativeBody();
  ASSERT_NE(first, nullptr);
  struct Round {
    const char* name;
    float startX;
    float speed;
  };
  const Round rounds[] = {{"first flight", 0, 25}, {"after one return", 2, 15}, {"after two returns", -3, 30}};
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.name);
    log.clear();
    arrow.transform().setPosition({r.startX, 5, 0});
    arrow.transform().setRotation(Quat::identity());
    steps(1);
    EXPECT_EQ(ab.nativeBody(), first);
    EXPECT_NEAR(ab.velocity().length(), 0.0f, 1e-6f) << "starts at rest";
    // The ray from behind meets the arrow's own shaft first.
    RaycastHit3D hit;
    ASSERT_TRUE(physics.raycast({r.startX - 5, 5, 0}, {1, 0, 0}, 50, hit));
    EXPECT_EQ(hit.object(), &arrow);
    EXPECT_NEAR(hit.point.x, r.startX - 0.5f, 1e-3f);
    ab.addVelocityChange({r.speed, 0, 0});
    ASSERT_TRUE(stepUntil([&] { return count("Arrow: enter Target Target") > 0; }));
    EXPECT_EQ(count("Target: enter Arrow Arrow"), 1);
    EXPECT_LT(arrow.transform().position().x, 10.0f);
    // Back to the pool: off, moved away, still moving when it went.
    arrow.setActive(false);
    RaycastHit3D none;
    ASSERT_TRUE(physics.raycast({r.startX - 5, 5, 0}, {1, 0, 0}, 50, none));
    EXPECT_EQ(none.object(), &target) << "an arrow switched off stops no ray";
    steps(2);
    arrow.setActive(true);
  }
}

// Switching a body off ends its contacts quietly; on again where it still
// touches, the touch starts anew, once.
TEST_F(Physics3DTest, ABodySwitchedOffAndOnWhileTouchingStartsItsContactAgainOnce) {
  Object& ground = make("Ground", {0, 0, 0});
  ground.addComponent<BoxCollider3D>().setSize({20, 1, 20});
  Object& crate = make("Crate", {0, 1.2f, 0});
  body(crate, false);
  crate.addComponent<BoxCollider3D>();
  ASSERT_TRUE(stepUntil([&] { return count("Crate: enter Ground Untagged") == 1; }));
  steps(20);
  EXPECT_EQ(count("Crate: enter Ground Untagged"), 1);
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    crate.setActive(false);
    steps(3);
    crate.setActive(true);
    ASSERT_TRUE(stepUntil([&] { return count("Crate: enter Ground Untagged") == 1 + round; }, 20));
    steps(20);
    EXPECT_EQ(count("Crate: enter Ground Untagged"), 1 + round);
    EXPECT_EQ(count("Ground: enter Crate Untagged"), 1 + round);
  }
}

// What changed while a body was off is what it has when it comes back: a
// collider resized, an object rescaled, a body made dynamic.
TEST_F(Physics3DTest, ChangesMadeWhileABodyIsOffHoldWhenItComesBack) {
  struct Case {
    const char* name;
    void (*change)(Object&);
    float hitZ;  // where a ray along z meets it after the change
    bool falls;
  };
  const Case cases[] = {
      {"unchanged", [](Object&) {}, -0.5f, false},
      {"collider resized",
       [](Object& o) {
         o.getComponent<BoxCollider3D>()->setSize({1, 1, 3});
       },
       -1.5f, false},
      {"object rescaled",
       [](Object& o) {
         o.transform().setLocalScale({1, 1, 2});
       },
       -1.0f, false},
      {"made dynamic", [](Object& o) { o.getComponent<Body3D>()->setIsKinematic(false); }, -0.5f, true},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object& o = make(c.name, {x, 0, 0});
    Body3D& b = body(o, true);
    o.addComponent<BoxCollider3D>();
    steps(1);
    o.setActive(false);
    c.change(o);
    steps(1);
    o.setActive(true);
    RaycastHit3D hit;
    ASSERT_TRUE(physics.raycast({x, 0, -10}, {0, 0, 1}, 50, hit));
    EXPECT_EQ(hit.object(), &o);
    EXPECT_NEAR(hit.point.z, c.hitZ, 1e-3f);
    steps(10);
    EXPECT_EQ(o.transform().position().y < -0.1f, c.falls);
    EXPECT_EQ(b.isKinematic(), !c.falls);
    x += 10;
  }
}

// Which kinds meet: two bodies that both stand still (kinematic) never do;
// anything else does, a kinematic body against a static collider included.
TEST_F(Physics3DTest, KindsThatMeetAndKindsThatDoNot) {
  enum Kind { Static, Kinematic, Dynamic };
  struct Case {
    Kind a, b;
    bool meet;
  };
  const Case cases[] = {{Static, Dynamic, true},
                        {Kinematic, Dynamic, true},
                        {Dynamic, Dynamic, true},
                        {Kinematic, Kinematic, false},
                        {Static, Kinematic, true}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " against " << c.b);
    log.clear();
    auto place = [&](const char* name, Kind k, float dy) {
      Object& o = make(name, {x, dy, 0});
      if (k != Static) body(o, k == Kinematic, false);
      o.addComponent<BoxCollider3D>();
    };
    place("A", c.a, 0);
    place("B", c.b, 0.5f);
    steps(3);
    EXPECT_EQ(count("A: enter B Untagged"), c.meet ? 1 : 0);
    EXPECT_EQ(count("B: enter A Untagged"), c.meet ? 1 : 0);
    x += 10;
  }
}

// A body changing kind stays in the world: made dynamic where it overlaps a
// kinematic one, the touch starts; kinematic again, it ends; dynamic once
// more, it starts again, once each time.
TEST_F(Physics3DTest, ABodyChangingKindWhileTouchingStartsItsContactOnceEachTimeItCanMeet) {
  Object& post = make("Post", {0, 0, 0});
  body(post, true);
  post.addComponent<BoxCollider3D>();
  Object& block = make("Block", {0, 0.5f, 0});
  Body3D& bb = body(block, true, false);
  block.addComponent<BoxCollider3D>();
  steps(3);
  EXPECT_EQ(count("Block: enter Post Untagged"), 0);
  const bool kinematic[] = {false, true, false, true, false};
  int starts = 0;
  for (bool k : kinematic) {
    SCOPED_TRACE(k ? "made kinematic" : "made dynamic");
    // Put back where it overlaps the post each time.
    block.transform().setPosition({0, 0.5f, 0});
    bb.setIsKinematic(k);
    bb.setVelocity({});
    steps(2);
    if (!k) ++starts;
    EXPECT_EQ(count("Block: enter Post Untagged"), starts);
    EXPECT_EQ(count("Post: enter Block Untagged"), starts);
  }
  // Dynamic again it falls under gravity as a dynamic body does.
  bb.setUseGravity(true);
  post.setActive(false);
  steps(30);
  EXPECT_LT(block.transform().position().y, 0.0f);
}

// A kinematic body carried by a dynamic one (an arrow stuck in a loose
// target, deep in it) never meets it: the target falls as gravity takes it,
// not pushed along by its own arrow, and the arrow still meets what the two
// fall onto. Taken off its carrier, it meets it again at once.
TEST_F(Physics3DTest, ABodyNeverMeetsTheBodyItRidesOn) {
  Object& floor = make("Floor", {0, -3, 0});
  floor.addComponent<BoxCollider3D>().setSize({20, 1, 20});
  Object& target = make("Target", {0, 0, 0}, "Target");
  Body3D& tb = body(target, true);
  target.addComponent<BoxCollider3D>().setSize({1.4f, 1.4f, 0.3f});
  // Deep in the target's left side near its foot, a centimetre lower than
  // the target reaches, so that it meets the floor first.
  Object& arrow = make("Arrow", {-1.0f, -0.66f, 0}, "Arrow");
  body(arrow, true, false);
  auto& shaft = arrow.addComponent<CapsuleCollider3D>();
  shaft.setDirection(0);
  shaft.setRadius(0.05f);
  shaft.setHeight(0.9f);
  shaft.setCenter({0.55f, 0, 0});
  arrow.transform().setParent(&target.transform(), true);
  steps(2);
  tb.setIsKinematic(false);
  steps(25);  // half a second: a fall of about 1.2 m, short of the floor
  EXPECT_EQ(count("Arrow: enter Target Target"), 0);
  EXPECT_EQ(count("Target: enter Arrow Arrow"), 0);
  Vec3 p = target.transform().position();
  EXPECT_NEAR(p.x, 0.0f, 1e-3f) << "pushed sideways by its own arrow";
  EXPECT_NEAR(p.y, -0.5f * 9.81f * 0.5f * 0.5f, 0.1f);
  EXPECT_NEAR(tb.angularVelocity().length(), 0.0f, 1e-2f) << "turned by its own arrow";
  ASSERT_TRUE(stepUntil([&] { return count("Arrow: enter Floor Untagged") > 0; }, 100));
  EXPECT_EQ(count("Arrow: enter Target Target"), 0);
  // Let go where it is, inside the target, it meets it again.
  arrow.transform().setParent(nullptr, true);
  steps(1);
  EXPECT_EQ(count("Arrow: enter Target Target"), 1);
}

// The layers layers.json keeps apart (Ghost and Ground) pass through each
// other in 3D as in 2D, a static floor or a body alike; the others land.
TEST_F(Physics3DTest, LayersTheMatrixKeepsApartPassThroughEachOther) {
  struct Case {
    const char* fallingLayer;
    const char* floorLayer;
    bool floorHasBody;
    bool lands;
  };
  const Case cases[] = {{"Ghost", "Ground", false, false},
                        {"Ghost", "Ground", true, false},
                        {"Ghost", "Enemy", false, true},
                        {"Player", "Ground", false, true},
                        {"Default", "Default", true, true}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fallingLayer << " onto " << c.floorLayer << (c.floorHasBody ? " body" : ""));
    log.clear();
    Object& floor = make("Floor", {x, 0, 0});
    floor.setLayer(e.layerIndex(c.floorLayer));
    if (c.floorHasBody) body(floor, true);
    floor.addComponent<BoxCollider3D>().setSize({4, 1, 4});
    Object& crate = make("Crate", {x, 1.5f, 0});
    crate.setLayer(e.layerIndex(c.fallingLayer));
    body(crate, false);
    crate.addComponent<BoxCollider3D>();
    steps(60);
    EXPECT_EQ(crate.transform().position().y > 0.5f, c.lands) << crate.transform().position().y;
    EXPECT_EQ(count("Crate: enter Floor Untagged"), c.lands ? 1 : 0);
    x += 10;
  }
}

// Told to ignore a pair of layers, the world lets go of pairs already touching.
TEST_F(Physics3DTest, IgnoringLayersWhileTheyTouchLetsThemPart) {
  Object& floor = make("Floor", {0, 0, 0});
  floor.setLayer(e.layerIndex("Ground"));
  floor.addComponent<BoxCollider3D>().setSize({4, 1, 4});
  Object& crate = make("Crate", {0, 1.2f, 0});
  crate.setLayer(e.layerIndex("Enemy"));
  body(crate, false);
  crate.addComponent<BoxCollider3D>();
  steps(40);
  ASSERT_GT(crate.transform().position().y, 0.5f);
  EXPECT_TRUE(physics.collisionMatrix().collides(e.layerIndex("Enemy"), e.layerIndex("Ground")));
  physics.ignoreLayerCollision(e.layerIndex("Enemy"), e.layerIndex("Ground"));
  EXPECT_FALSE(physics.collisionMatrix().collides(e.layerIndex("Ground"), e.layerIndex("Enemy")));
  crate.getComponent<Body3D>()->wakeUp();
  steps(40);
  EXPECT_LT(crate.transform().position().y, -0.5f);
}

// A collider's centre holds whether its shape is the body's own (at the
// body's origin), part of a compound (off it), or static: rays meet it
// there and a crate dropped on it comes to rest on it.
TEST_F(Physics3DTest, CollidersSitAtTheirCentreWithOrWithoutABody) {
  struct Case {
    const char* name;
    bool withBody;
    Vec3 center;
  };
  const Case cases[] = {{"static at its origin", false, {}},
                        {"static off its origin", false, {0, 0.5f, 0}},
                        {"a body's only collider at its origin", true, {}},
                        {"a body's only collider off its origin", true, {0, 0.5f, 0}}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object& shelf = make("Shelf", {x, 0, 0});
    if (c.withBody) body(shelf, true);
    auto& box = shelf.addComponent<BoxCollider3D>();
    box.setSize({2, 1, 2});
    box.setCenter(c.center);
    RaycastHit3D hit;
    ASSERT_TRUE(physics.raycast({x, 10, 0}, {0, -1, 0}, 50, hit));
    EXPECT_EQ(hit.object(), &shelf);
    EXPECT_NEAR(hit.point.y, c.center.y + 0.5f, 1e-3f);
    Object& crate = make("Crate", {x, 3, 0});
    body(crate, false);
    crate.addComponent<SphereCollider3D>().setRadius(0.25f);
    steps(100);
    EXPECT_NEAR(crate.transform().position().y, c.center.y + 0.75f, 0.05f);
    // Moved by code, it takes its centre along.
    crate.setActive(false);
    shelf.transform().setPosition({x, -2, 0});
    ASSERT_TRUE(physics.raycast({x, 10, 0}, {0, -1, 0}, 50, hit));
    EXPECT_NEAR(hit.point.y, c.center.y - 1.5f, 1e-3f) << "after the move";
    x += 10;
  }
}

}  // namespace
