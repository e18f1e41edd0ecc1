// The 2D physics layer: contact hooks on both objects, layers, overlap tests,
// moves, the simulation switch, wheel motors, polygon outlines and objects
// kept in step.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/scene_builder.h"
#include "engine/physics/physics2d.h"
#include "support/core_fixture.h"

using namespace engine;

namespace {

// Writes every contact hook it hears as "<hook> <other object> <other tag>".
class ContactLog : public Component {
public:
  std::vector<std::string>* out = nullptr;
  void put(const char* what, const Contact2D& c) {
    // A hook must only ever see live objects.
    ASSERT_TRUE(c.object && c.object->alive());
    ASSERT_TRUE(c.collider && c.collider->alive());
    ASSERT_EQ(&c.collider->object(), c.object);
    if (out) out->push_back(object().name() + ": " + what + " " + c.object->name() + " " + c.tag());
  }
  void onTriggerEnter2D(const Contact2D& c) override { put("trigger-enter", c); }
  void onTriggerStay2D(const Contact2D& c) override {
    ++stays;
    (void)c;
  }
  void onTriggerExit2D(const Contact2D& c) override { put("trigger-exit", c); }
  void onCollisionEnter2D(const Contact2D& c) override {
    lastNormal = c.normal;
    put("collision-enter", c);
  }
  void onCollisionExit2D(const Contact2D& c) override { put("collision-exit", c); }
  int stays = 0;
  Vec2 lastNormal;
};

class Physics2DTest : public ::testing::Test {
protected:
  Engine e{testing_support::coreOptions("physics_content")};
  Physics2D& physics = *e.subsystem<Physics2D>();
  std::vector<std::string> log;

  Object& make(const std::string& name, Vec2 pos, const std::string& tag = "Untagged", const char* layer = "Default") {
    Object& o = e.createObject(name);
    o.transform().setPosition(pos);
    o.setTag(tag);
    o.setLayer(e.layerIndex(layer));
    o.addComponent<ContactLog>().out = &log;
    return o;
  }
  Body2D& body(Object& o, BodyType2D t = BodyType2D::Dynamic, float gravityScale = 1) {
    auto& b = o.addComponent<Body2D>();
    b.setBodyType(t);
    b.setGravityScale(gravityScale);
    return b;
  }
  BoxCollider2D& box(Object& o, Vec2 size, bool trigger = false) {
    auto& c = o.addComponent<BoxCollider2D>();
    c.setSize(size);
    c.setIsTrigger(trigger);
    return c;
  }
  CircleCollider2D& circle(Object& o, float r, bool trigger = false) {
    auto& c = o.addComponent<CircleCollider2D>();
    c.setRadius(r);
    c.setIsTrigger(trigger);
    return c;
  }
  // A 4 x 4 trigger "Zone" and, inside it, a weightless dynamic "Hero" with a
  // circle of radius 0.5, both at the origin and not stepped yet.
  struct ZoneAndHero {
    Object& zone;
    Object& hero;
  };
  ZoneAndHero heroInZone() {
    Object& zone = make("Zone", {0, 0});
    box(zone, {4, 4}, true);
    Object& hero = make("Hero", {0, 0});
    body(hero, BodyType2D::Dynamic, 0);
    circle(hero, 0.5f);
    return {zone, hero};
  }
  // Runs physics steps (0.02 s each) until `pred` holds; false after `limit`.
  template <class P>
  bool stepUntil(P pred, int limit = 300) {
    for (int i = 0; i < limit; ++i) {
      if (pred()) return true;
      physics.fixedStep(0.02f);
    }
    return pred();
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) physics.fixedStep(0.02f);
  }
  bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  int count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }
};

// ---- contact hooks ---------------------------------------------------------------

struct HookCase {
  const char* name;
  bool trigger;
  const char* enter;
  const char* exit;
};

TEST_F(Physics2DTest, BothObjectsHearStartAndEndOfAContactWithTheOthersTag) {
  const HookCase cases[] = {
      {"trigger", true, "trigger-enter", "trigger-exit"},
      {"solid", false, "collision-enter", "collision-exit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    Object& ball = make(std::string("Ball-") + c.name, {0, 10}, "Player");
    Body2D& b = body(ball, BodyType2D::Dynamic, 0);
    circle(ball, 0.5f);
    Object& wall = make(std::string("Wall-") + c.name, {3, 10}, "Collidable");
    box(wall, {1, 4}, c.trigger);
    b.setVelocity({5, 0});
    ASSERT_TRUE(stepUntil([&] { return log.size() >= 2; }));
    EXPECT_TRUE(logged(ball.name() + ": " + c.enter + " " + wall.name() + " Collidable"));
    EXPECT_TRUE(logged(wall.name() + ": " + c.enter + " " + ball.name() + " Player"));
    // Away again: both hear the end.
    b.setVelocity({-5, 0});
    ASSERT_TRUE(stepUntil([&] { return log.size() >= 4; }));
    EXPECT_TRUE(logged(ball.name() + ": " + c.exit + " " + wall.name() + " Collidable"));
    EXPECT_TRUE(logged(wall.name() + ": " + c.exit + " " + ball.name() + " Player"));
    EXPECT_EQ(log.size(), 4u);
    e.destroy(&ball);
    e.destroy(&wall);
    e.runFrames(1);
  }
}

TEST_F(Physics2DTest, LandingNormalPointsAwayFromTheGround) {
  Object& ground = make("Ground", {0, 0}, "Ground", "Ground");
  box(ground, {20, 1});
  Object& hero = make("Hero", {0, 2});
  body(hero);
  box(hero, {1, 1});
  ASSERT_TRUE(stepUntil([&] { return logged("Hero: collision-enter Ground Ground"); }));
  auto* heroLog = hero.getComponent<ContactLog>();
  auto* groundLog = ground.getComponent<ContactLog>();
  EXPECT_NEAR(heroLog->lastNormal.y, 1.0f, 1e-4f);
  EXPECT_NEAR(groundLog->lastNormal.y, -1.0f, 1e-4f);
  // Resting on the ground stays one contact: no further starts.
  steps(50);
  EXPECT_EQ(count("Hero: collision-enter Ground Ground"), 1);
  EXPECT_NEAR(hero.transform().position().y, 1.0f, 0.03f);
}

TEST_F(Physics2DTest, ChildCollidersBelongToTheBodyAboveAndItsObjectHearsThem) {
  Object& hero = make("Hero", {0, 5}, "Player");
  Body2D& b = body(hero, BodyType2D::Dynamic, 0);
  Object& feet = e.createObject("Feet", &hero);
  feet.transform().setLocalPosition({0, -1, 0});
  feet.setTag("Player");
  feet.addComponent<ContactLog>().out = &log;
  circle(feet, 0.25f, true);
  Object& coin = make("Coin", {4, 4}, "Coin");
  circle(coin, 0.25f, true);
  ASSERT_EQ(feet.getComponent<CircleCollider2D>()->attachedBody(), nullptr);  // built at the next step
  b.setVelocity({4, 0});
  ASSERT_TRUE(stepUntil([&] { return logged("Coin: trigger-enter Feet Player"); }));
  EXPECT_EQ(feet.getComponent<CircleCollider2D>()->attachedBody(), &b);
  EXPECT_TRUE(logged("Feet: trigger-enter Coin Coin"));
  EXPECT_TRUE(logged("Hero: trigger-enter Coin Coin"));  // the body's object too
  EXPECT_EQ(coin.getComponent<CircleCollider2D>()->attachedBody(), nullptr);
  // Switching the feet off: the body's object, which heard the start, hears the end.
  b.setVelocity({});
  feet.getComponent<CircleCollider2D>()->setEnabled(false);
  steps(1);
  EXPECT_TRUE(logged("Hero: trigger-exit Coin Coin"));
  EXPECT_TRUE(logged("Feet: trigger-exit Coin Coin"));
  EXPECT_TRUE(logged("Coin: trigger-exit Feet Player"));
}

TEST_F(Physics2DTest, StayIsHeardEveryStepAfterTheEntry) {
  auto [zone, hero] = heroInZone();
  steps(1);
  EXPECT_EQ(count("Hero: trigger-enter Zone Untagged"), 1);
  EXPECT_EQ(hero.getComponent<ContactLog>()->stays, 0);
  steps(5);
  EXPECT_EQ(hero.getComponent<ContactLog>()->stays, 5);
  EXPECT_EQ(zone.getComponent<ContactLog>()->stays, 5);
}

// ---- switching things off ------------------------------------------------------------

struct OffCase {
  const char* name;
  void (*off)(Object& hero);
  void (*on)(Object& hero);
};

TEST_F(Physics2DTest, SwitchingOffEndsContactsOnBothSidesAndOnAgainRestartsThem) {
  const OffCase cases[] = {
      {"simulation switch", [](Object& h) { h.getComponent<Body2D>()->setSimulated(false); },
       [](Object& h) { h.getComponent<Body2D>()->setSimulated(true); }},
      {"collider disabled", [](Object& h) { h.getComponent<CircleCollider2D>()->setEnabled(false); },
       [](Object& h) { h.getComponent<CircleCollider2D>()->setEnabled(true); }},
      {"object inactive", [](Object& h) { h.setActive(false); }, [](Object& h) { h.setActive(true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    auto [zone, hero] = heroInZone();
    steps(2);
    std::sort(log.begin(), log.end());
    ASSERT_EQ(log, (std::vector<std::string>{"Hero: trigger-enter Zone Untagged", "Zone: trigger-enter Hero Untagged"}));
    log.clear();
    c.off(hero);
    steps(1);
    EXPECT_TRUE(logged("Zone: trigger-exit Hero Untagged"));
    EXPECT_TRUE(logged("Hero: trigger-exit Zone Untagged"));
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(physics.overlapCircle({0, 0}, 0.1f, LayerMask{1u << e.layerIndex("Default")}), zone.getComponent<BoxCollider2D>());
    log.clear();
    hero.getComponent<ContactLog>()->stays = 0;
    c.on(hero);
    steps(1);
    EXPECT_EQ(count("Zone: trigger-enter Hero Untagged"), 1);
    EXPECT_EQ(hero.getComponent<ContactLog>()->stays, 0);
    e.destroy(&zone);
    e.destroy(&hero);
    e.runFrames(1);
  }
}

TEST_F(Physics2DTest, ABodyThatIsNotSimulatedStaysWhereItIs) {
  Object& crate = make("Crate", {0, 5});
  Body2D& b = body(crate);
  box(crate, {1, 1});
  steps(10);
  float y = crate.transform().position().y;
  EXPECT_LT(y, 5.0f);
  b.setSimulated(false);
  steps(20);
  EXPECT_FLOAT_EQ(crate.transform().position().y, y);
  b.setSimulated(true);
  steps(5);
  EXPECT_LT(crate.transform().position().y, y);
}

TEST_F(Physics2DTest, MirroringTheBodyKeepsItsContactsQuiet) {
  Object& ground = make("Ground", {0, 0}, "Ground");
  box(ground, {20, 1});
  Object& hero = make("Hero", {0, 1.2f});
  body(hero);
  auto& feet = box(hero, {1, 1});
  feet.setOffset({0.3f, 0});
  ASSERT_TRUE(stepUntil([&] { return logged("Hero: collision-enter Ground Ground"); }));
  steps(20);
  log.clear();
  hero.transform().setLocalScale({-1, 1, 1});  // facing left
  steps(3);
  EXPECT_TRUE(log.empty()) << log.front();
  // The offset is mirrored with the object: the box now sits left of the body.
  Vec2 p = hero.transform().position().xy();
  EXPECT_TRUE(feet.overlapPoint({p.x - 0.6f, p.y}));
  EXPECT_FALSE(feet.overlapPoint({p.x + 0.6f, p.y}));
}

TEST_F(Physics2DTest, ARestingBodyStillMeetsCollidersThatCodeMovesOrShows) {
  Object& ground = make("Ground", {0, 0}, "Ground");
  box(ground, {20, 1});
  Object& hero = make("Hero", {0, 1.0f}, "Player");
  Body2D& hb = body(hero);
  box(hero, {1, 1});
  steps(100);
  ASSERT_FALSE(hb.isAwake());  // fallen asleep on the ground
  // A walker without a body, moved by code into the sleeping hero.
  Object& walker = make("Walker", {5, 1}, "Enemy");
  box(walker, {1, 1}, true);
  steps(2);
  for (int i = 0; i < 30 && !logged("Hero: trigger-enter Walker Enemy"); ++i) {
    walker.transform().translate({-0.2f, 0, 0});
    steps(1);
  }
  EXPECT_TRUE(logged("Walker: trigger-enter Hero Player"));
  EXPECT_TRUE(logged("Hero: trigger-enter Walker Enemy"));
  // A trap shown on top of the hero after it fell asleep again.
  steps(100);
  ASSERT_FALSE(hb.isAwake());
  Object& trap = make("Trap", {0, 1}, "Trap");
  trap.setActive(false);
  box(trap, {0.5f, 0.5f}, true);
  trap.setActive(true);
  steps(2);
  EXPECT_TRUE(logged("Hero: trigger-enter Trap Trap"));
}

// ---- destruction -------------------------------------------------------------------------

// Destroys its own object, or the other one, when a contact starts.
class Destroyer : public Component {
public:
  bool other = false;
  int heard = 0;
  void onTriggerEnter2D(const Contact2D& c) override {
    ++heard;
    engine().destroy(other ? c.object : &object());
  }
  void onCollisionEnter2D(const Contact2D& c) override {
    ++heard;
    engine().destroy(other ? c.object : &object());
  }
};

TEST_F(Physics2DTest, DestroyingObjectsInsideContactHooksIsSafe) {
  // A pickup destroys itself; an enemy destroys what hit it; a wall is hit by
  // two balls at once and destroys both.
  Object& hero = make("Hero", {0, 0}, "Player");
  Body2D& hb = body(hero, BodyType2D::Dynamic, 0);
  circle(hero, 0.5f);
  Object& pickup = make("Pickup", {2, 0});
  circle(pickup, 0.3f, true);
  pickup.addComponent<Destroyer>();
  Object& zone = make("Zone", {2, 0});  // overlaps the pickup: two contacts in one step
  box(zone, {1, 1}, true);
  Handle<Object> heroH(&hero), pickupH(&pickup);
  hb.setVelocity({6, 0});
  ASSERT_TRUE(stepUntil([&] { return logged("Pickup: trigger-enter Hero Player"); }));
  EXPECT_TRUE(logged("Zone: trigger-enter Hero Player"));
  e.runFrames(1);  // deferred destruction
  EXPECT_FALSE(pickupH);
  EXPECT_TRUE(heroH);
  EXPECT_TRUE(logged("Pickup: trigger-enter Hero Player"));
  steps(30);  // the hero leaves the zone; the pickup is gone and its contact ends unreported
  EXPECT_TRUE(logged("Hero: trigger-exit Zone Untagged"));
  EXPECT_FALSE(logged("Hero: trigger-exit Pickup Untagged"));

  Object& wall = make("Wall", {10, 0});
  box(wall, {1, 6});
  wall.addComponent<Destroyer>().other = true;
  Handle<Object> a, b;
  for (int i = 0; i < 2; ++i) {
    Object& ball = make("Ball" + std::to_string(i), {8, -1.0f + 2.0f * i});
    body(ball, BodyType2D::Dynamic, 0).setVelocity({5, 0});
    circle(ball, 0.4f);
    (i ? b : a).reset(&ball);
  }
  ASSERT_TRUE(stepUntil([&] { return wall.getComponent<Destroyer>()->heard >= 2; }));
  // The balls are still whole until the frame ends; stepping more is fine.
  steps(3);
  e.runFrames(1);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  steps(10);
  // The wall was told nothing about the destroyed balls leaving.
  EXPECT_FALSE(logged("Wall: collision-exit Ball0 Untagged"));
}

TEST_F(Physics2DTest, DestroyingABodyMidContactLeavesTheWorldSound) {
  auto [zone, hero] = heroInZone();
  steps(2);
  // Only the body goes: its collider becomes static and stays in the zone.
  e.destroy(hero.getComponent<Body2D>());
  e.runFrames(1);
  steps(3);
  EXPECT_EQ(hero.getComponent<CircleCollider2D>()->attachedBody(), nullptr);
  EXPECT_TRUE(hero.getComponent<CircleCollider2D>()->inWorld());
  // Static against static has no contact: the zone hears the hero leave.
  EXPECT_TRUE(logged("Zone: trigger-exit Hero Untagged"));
  e.destroy(&hero);
  e.runFrames(1);
  steps(2);
}

// ---- layers and overlap tests -----------------------------------------------------------------

TEST_F(Physics2DTest, OverlapCircleHonoursTheLayerMask) {
  Object& ground = make("Ground", {0, -1}, "Ground", "Ground");
  box(ground, {10, 1});
  Object& enemy = make("Enemy", {0, 0.5f}, "Enemy", "Enemy");
  circle(enemy, 0.5f, true);
  Object& far = make("Far", {5, 5}, "Untagged", "Ground");
  box(far, {1, 1});
  auto layer = [&](const char* n) { return 1u << e.layerIndex(n); };
  struct Case {
    const char* name;
    uint32_t mask;
    bool triggers;
    std::vector<const Object*> expect;
  };
  const Case cases[] = {
      {"ground only", layer("Ground"), true, {&ground}},
      {"enemy only (a trigger)", layer("Enemy"), true, {&enemy}},
      {"both", layer("Ground") | layer("Enemy"), true, {&ground, &enemy}},
      {"triggers left out", layer("Ground") | layer("Enemy"), false, {&ground}},
      {"other layers", layer("Player") | layer("Default"), true, {}},
      {"empty mask", 0, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    physics.queriesHitTriggers = c.triggers;
    std::vector<const Object*> got;
    for (Collider2D* col : physics.overlapCircleAll({0, -0.2f}, 0.4f, LayerMask{c.mask})) got.push_back(&col->object());
    std::sort(got.begin(), got.end());
    auto want = c.expect;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    Collider2D* any = physics.overlapCircle({0, -0.2f}, 0.4f, LayerMask{c.mask});
    EXPECT_EQ(any != nullptr, !c.expect.empty());
    if (any) {
      EXPECT_NE(std::find(want.begin(), want.end(), &any->object()), want.end());
    }
  }
  physics.queriesHitTriggers = true;
  // The circle has to touch the shape, not only its bounding box.
  EXPECT_EQ(physics.overlapCircle({4.2f, 4.2f}, 0.1f, LayerMask{layer("Ground")}), nullptr);
  EXPECT_NE(physics.overlapCircle({4.45f, 4.5f}, 0.1f, LayerMask{layer("Ground")}), nullptr);
}

TEST_F(Physics2DTest, TheCollisionMatrixFromTheLayersFileLetsGhostsPassTheGround) {
  EXPECT_TRUE(physics.getIgnoreLayerCollision(e.layerIndex("Ghost"), e.layerIndex("Ground")));
  EXPECT_FALSE(physics.getIgnoreLayerCollision(e.layerIndex("Player"), e.layerIndex("Ground")));
  Object& ground = make("Ground", {0, 0}, "Ground", "Ground");
  box(ground, {20, 1});
  Object& ghost = make("Ghost", {-2, 2}, "Untagged", "Ghost");
  body(ghost);
  box(ghost, {1, 1});
  Object& hero = make("Hero", {2, 2}, "Player", "Player");
  body(hero);
  box(hero, {1, 1});
  steps(60);
  EXPECT_LT(ghost.transform().position().y, -2.0f);
  EXPECT_NEAR(hero.transform().position().y, 1.0f, 0.03f);
  EXPECT_FALSE(logged("Ghost: collision-enter Ground Ground"));
  // Changing the matrix at run time refilters: now the hero falls too.
  physics.ignoreLayerCollision(e.layerIndex("Player"), e.layerIndex("Ground"));
  steps(30);
  EXPECT_LT(hero.transform().position().y, 0.0f);
  EXPECT_TRUE(logged("Hero: collision-exit Ground Ground"));
}

// ---- moves and keeping in step -------------------------------------------------------------

TEST_F(Physics2DTest, MovePositionIsCarriedOutByTheNextStep) {
  struct Case {
    const char* name;
    BodyType2D type;
  };
  for (auto c : {Case{"kinematic", BodyType2D::Kinematic}, Case{"dynamic", BodyType2D::Dynamic}}) {
    SCOPED_TRACE(c.name);
    Object& platform = make(std::string("Platform-") + c.name, {0, 0});
    Body2D& b = body(platform, c.type, 0);
    box(platform, {2, 0.5f});
    steps(1);
    b.movePosition({0.5f, 0.25f});
    EXPECT_FLOAT_EQ(platform.transform().position().x, 0.0f);  // not yet
    steps(1);
    EXPECT_NEAR(platform.transform().position().x, 0.5f, 1e-4f);
    EXPECT_NEAR(platform.transform().position().y, 0.25f, 1e-4f);
    EXPECT_NEAR(b.position().x, 0.5f, 1e-4f);
    // After its step the move is over: the body does not drift on.
    EXPECT_NEAR(b.velocity().x, 0.0f, 1e-4f);
    steps(5);
    EXPECT_NEAR(platform.transform().position().x, 0.5f, 1e-4f);
    e.destroy(&platform);
    e.runFrames(1);
  }
}

TEST_F(Physics2DTest, AKinematicPlatformMovedStepByStepCarriesItsRider) {
  Object& platform = make("Platform", {0, 0});
  Body2D& pb = body(platform, BodyType2D::Kinematic);
  box(platform, {4, 0.5f});
  Object& rider = make("Rider", {0, 0.75f});
  body(rider);
  box(rider, {0.5f, 0.5f}).setFriction(1.0f);
  steps(20);
  for (int i = 0; i < 50; ++i) {
    pb.movePosition(pb.position() + Vec2{2.0f * 0.02f, 0});
    steps(1);
  }
  EXPECT_NEAR(platform.transform().position().x, 2.0f, 1e-3f);
  EXPECT_GT(rider.transform().position().x, 1.5f);
}

TEST_F(Physics2DTest, CodeMovesReachTheBodyAndBodyMovesReachTheObject) {
  // A body moves its object.
  Object& crate = make("Crate", {0, 10});
  Body2D& b = body(crate);
  box(crate, {1, 1});
  steps(10);
  EXPECT_LT(crate.transform().position().y, 9.9f);
  EXPECT_FLOAT_EQ(crate.transform().position().y, b.position().y);
  // Code moves the object: the body follows at once for queries and steps.
  crate.transform().setPosition({20, 30, 0});
  LayerMask all{0xffffffffu};
  EXPECT_EQ(physics.overlapCircle({20, 30}, 0.1f, all), crate.getComponent<BoxCollider2D>());
  EXPECT_NEAR(b.position().x, 20.0f, 1e-5f);
  steps(1);
  EXPECT_NEAR(crate.transform().position().x, 20.0f, 1e-4f);
  EXPECT_LT(crate.transform().position().y, 30.0f);
  // Rotation by code too.
  crate.transform().setEulerAngles({0, 0, 90});
  physics.syncTransforms();
  EXPECT_NEAR(b.rotation(), 90.0f, 1e-3f);

  // A static collider moved by code, and one moved through its parent.
  Object& gate = make("Gate", {0, 0});
  box(gate, {1, 1});
  Object& holder = e.createObject("Holder");
  Object& post = make("Post", {0, 0});
  post.transform().setParent(&holder.transform());
  box(post, {1, 1});
  gate.transform().translate({5, 0, 0});
  holder.transform().setPosition({-5, 0, 0});
  EXPECT_EQ(physics.overlapCircle({5, 0}, 0.1f, all), gate.getComponent<BoxCollider2D>());
  EXPECT_EQ(physics.overlapCircle({-5, 0}, 0.1f, all), post.getComponent<BoxCollider2D>());
  EXPECT_EQ(physics.overlapCircle({0, 0}, 0.1f, all), nullptr);

  // A child collider moved relative to its body.
  Object& sword = make("Sword", {0, 0});
  sword.transform().setParent(&crate.transform(), false);
  box(sword, {0.2f, 0.2f}, true);
  physics.syncTransforms();
  sword.transform().setLocalPosition({0, 3, 0});  // crate is turned 90 degrees: local +y is world -x
  Vec2 cp = b.position();
  EXPECT_EQ(physics.overlapCircle({cp.x - 3, cp.y}, 0.05f, all), sword.getComponent<BoxCollider2D>());
}

// Bodies below other objects: after every step each object sits where its
// body is, read back through the transforms, whatever its parent's turn and
// scale and however deep it hangs. The bodies fall and spin at different
// rates, so every parent moves relative to its children.
TEST_F(Physics2DTest, BodiesBelowOtherObjectsAreWrittenWhereTheirBodiesAre) {
  struct Case {
    const char* name;
    float holderTurn;   // degrees; the holder is a plain object above the first body
    float holderScale;  // uniform
    int depth;          // bodies hanging one below the other under the holder
  };
  const Case cases[] = {
      {"under a plain root", 0, 1, 1},
      {"under a turned holder", 30, 1, 1},
      {"under a turned and scaled holder", -50, 2, 2},
      {"three bodies deep with siblings", 20, 0.5f, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object& holder = e.createObject(std::string("Holder-") + c.name);
    holder.transform().setPosition({3, 2, 0});
    holder.transform().setEulerAngles({0, 0, c.holderTurn});
    holder.transform().setLocalScale({c.holderScale, c.holderScale, 1});
    std::vector<std::pair<Object*, Body2D*>> all;
    Object* parent = &holder;
    for (int d = 0; d < c.depth; ++d) {
      // Two siblings at each depth; the first carries the next level.
      for (int k = 0; k < 2; ++k) {
        Object& o = e.createObject("Part", parent);
        o.transform().setLocalPosition({k ? 1.5f : -0.5f, 0.7f * static_cast<float>(d + 1), 0});
        o.transform().setLocalEulerAngles({0, 0, 10.0f * static_cast<float>(k + d)});
        Body2D& b = body(o, BodyType2D::Dynamic, 0.3f + 0.4f * static_cast<float>(d + k));
        b.setAngularVelocity(45.0f * static_cast<float>(1 + d) * (k ? -1.0f : 1.0f));
        box(o, {0.2f, 0.2f}, true);
        all.emplace_back(&o, &b);
      }
      parent = all[all.size() - 2].first;
    }
    physics.syncTransforms();
    float startY = all.back().second->position().y;
    for (int step = 0; step < 20; ++step) {
      steps(1);
      for (auto& [o, b] : all) {
        Vec3 p = o->transform().position();
        EXPECT_NEAR(p.x, b->position().x, 1e-4f);
        EXPECT_NEAR(p.y, b->position().y, 1e-4f);
        float turn = std::remainder(o->transform().eulerAngles().z - b->rotation(), 360.0f);
        EXPECT_NEAR(turn, 0.0f, 1e-2f);
      }
    }
    // They really moved: the deepest has fallen since the start.
    EXPECT_LT(all.back().second->position().y, startY - 0.1f);
    e.destroy(&holder);
    e.runFrames(1);
  }
}

// Contacts reach every component whose class has a contact hook, its own or
// one it inherits, once for each start and end.
class HearsEntries : public Component {
public:
  int entries = 0;
  void onCollisionEnter2D(const Contact2D&) override { ++entries; }
};
class InheritsEntries : public HearsEntries {};
class HearsExits : public Component {
public:
  int exits = 0;
  void onCollisionExit2D(const Contact2D&) override { ++exits; }
};

TEST_F(Physics2DTest, EveryComponentWithAContactHookHearsEachContactOnce) {
  Object& ball = make("Ball", {0, 10}, "Player");
  Body2D& b = body(ball, BodyType2D::Dynamic, 0);
  circle(ball, 0.5f);
  Object& wall = make("Wall", {3, 10}, "Collidable");
  box(wall, {1, 4});
  auto& own = wall.addComponent<HearsEntries>();
  auto& inherited = wall.addComponent<InheritsEntries>();
  auto& exits = ball.addComponent<HearsExits>();
  b.setVelocity({5, 0});
  ASSERT_TRUE(stepUntil([&] { return logged("Wall: collision-enter Ball Player"); }));
  b.setVelocity({-5, 0});
  ASSERT_TRUE(stepUntil([&] { return logged("Wall: collision-exit Ball Player"); }));
  steps(5);
  EXPECT_EQ(own.entries, 1);
  EXPECT_EQ(inherited.entries, 1);
  EXPECT_EQ(exits.exits, 1);
  EXPECT_EQ(count("Ball: collision-enter Wall Collidable"), 1);
  EXPECT_EQ(count("Ball: collision-exit Wall Collidable"), 1);
}

TEST_F(Physics2DTest, ABodyMovedByCodeBeforeItsCollidersAreBuiltKeepsThemOnIt) {
  // The hero is placed into a pit between two frames, right after his
  // colliders were added: the first step builds them and moves the body.
  Object& pit = make("Pit", {0, -10}, "KillPlane");
  box(pit, {1, 1}, true);
  Object& hero = make("Hero", {0, 0}, "Player");
  body(hero, BodyType2D::Dynamic, 0).setFreezeRotation(true);
  box(hero, {0.8f, 1.8f});
  Object& inner = e.createObject("HeroBody", &hero);
  inner.addComponent<ContactLog>().out = &log;
  box(inner, {0.6f, 1.6f}, true);
  hero.transform().setPosition({0, -10, 0});
  steps(2);
  EXPECT_TRUE(logged("Pit: trigger-enter Hero Player"));
  EXPECT_TRUE(logged("Pit: trigger-enter HeroBody Untagged"));
  EXPECT_TRUE(hero.getComponent<BoxCollider2D>()->overlapPoint({0, -10.5f}));
}

// ---- body settings ---------------------------------------------------------------------

TEST_F(Physics2DTest, GravityScaleMassAndRotationFreeze) {
  struct Case {
    const char* name;
    float gravityScale, mass;
    bool freeze;
    float expectVy;        // after 0.5 s of fall, then an impulse of (0, 2)
    bool expectSpin;
  };
  const Case cases[] = {
      {"plain", 1, 1, false, -9.81f * 0.5f + 2.0f, true},
      {"half gravity", 0.5f, 1, false, -9.81f * 0.25f + 2.0f, true},
      {"no gravity, heavy", 0, 4, false, 0.5f, true},
      {"frozen rotation", 1, 2, true, -9.81f * 0.5f + 1.0f, false},
  };
  float x = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object& o = make(c.name, {x, 50});
    x += 10;
    Body2D& b = body(o, BodyType2D::Dynamic, c.gravityScale);
    box(o, {1, 1});
    b.setMass(c.mass);
    b.setFreezeRotation(c.freeze);
    steps(25);
    b.addImpulse({0, 2});
    b.addTorque(5, ForceMode2D::Impulse);
    steps(1);
    EXPECT_NEAR(b.velocity().y, c.expectVy - 9.81f * c.gravityScale * 0.02f, 0.05f);
    EXPECT_NEAR(b.mass(), c.mass, 1e-5f);
    EXPECT_EQ(std::fabs(b.angularVelocity()) > 1.0f, c.expectSpin);
    if (!c.expectSpin) {
      EXPECT_NEAR(o.transform().eulerAngles().z, 0.0f, 1e-3f);
    }
  }
}

// ---- wheel joints --------------------------------------------------------------------------

class WheelTest : public Physics2DTest {
protected:
  Object* car = nullptr;
  Object* wheelObj = nullptr;
  Body2D* carBody = nullptr;
  Body2D* wheelBody = nullptr;
  WheelJoint2D* joint = nullptr;

  void SetUp() override {
    Object& ground = make("Ground", {0, -0.5f}, "Ground", "Ground");
    box(ground, {400, 1}).setFriction(1.0f);
    car = &make("Car", {0, 1.2f});
    carBody = &body(*car);
    box(*car, {2, 0.5f});
    wheelObj = &e.createObject("Wheel", car);
    wheelObj->transform().setLocalPosition({0.8f, -0.7f, 0});
    wheelBody = &body(*wheelObj);
    circle(*wheelObj, 0.5f).setFriction(1.0f);
    joint = &car->addComponent<WheelJoint2D>();
    joint->connectedBody = wheelBody;
    joint->anchor = {0.8f, -0.7f};
    joint->setUseMotor(false);
    // A free-rolling back wheel keeps the car level.
    Object& back = e.createObject("BackWheel", car);
    back.transform().setLocalPosition({-0.8f, -0.7f, 0});
    Body2D& bb = body(back);
    circle(back, 0.5f).setFriction(1.0f);
    auto& rear = car->addComponent<WheelJoint2D>();
    rear.connectedBody = &bb;
    rear.anchor = {-0.8f, -0.7f};
    // The joint is made once both bodies are in the world (the next step).
    steps(30);
    ASSERT_NE(joint->nativeJoint(), nullptr);
  }
};

TEST_F(WheelTest, AMotorTurnsItsWheelAndDrivesTheVehicle) {
  float x0 = car->transform().position().x;
  joint->setMotor({-360, 1000});  // clockwise: rolls to the right
  EXPECT_TRUE(joint->useMotor());
  steps(100);
  EXPECT_NEAR(joint->jointSpeed(), -360.0f, 5.0f);
  EXPECT_LT(wheelBody->angularVelocity(), -200.0f);
  EXPECT_GT(car->transform().position().x, x0 + 2.0f);
  // The wheel object turns with its body.
  EXPECT_NE(wheelObj->transform().eulerAngles().z, 0.0f);
  // The other way round.
  joint->setMotor({360, 1000});
  steps(150);
  EXPECT_NEAR(joint->jointSpeed(), 360.0f, 5.0f);
  EXPECT_LT(carBody->velocity().x, 0.0f);
}

TEST_F(WheelTest, HandingASettingToAJointWhoseMotorIsOffSwitchesItOnAgain) {
  joint->setMotor({-720, 1000});
  steps(100);
  ASSERT_GT(carBody->velocity().x, 1.0f);
  // Motor off, and the single values changed: Box2D leaves it off, the wheel rolls freely.
  joint->setUseMotor(false);
  joint->setMotorSpeed(0);
  joint->setMaxMotorTorque(1000);
  EXPECT_FALSE(joint->useMotor());
  EXPECT_FALSE(static_cast<b2WheelJoint*>(joint->nativeJoint())->IsMotorEnabled());
  steps(10);
  EXPECT_GT(carBody->velocity().x, 1.0f);       // still coasting
  EXPECT_LT(joint->jointSpeed(), -100.0f);      // the wheel keeps turning with the road
  // Handing the whole setting (speed 0) switches the motor on: the wheel is held still.
  joint->setMotor({0, 1000});
  EXPECT_TRUE(joint->useMotor());
  EXPECT_TRUE(static_cast<b2WheelJoint*>(joint->nativeJoint())->IsMotorEnabled());
  steps(100);
  EXPECT_NEAR(joint->jointSpeed(), 0.0f, 1.0f);
  EXPECT_LT(std::fabs(carBody->velocity().x), 0.8f);
}

TEST_F(WheelTest, ASettingHandedBeforeTheJointExistsIsKeptAndAJointSurvivesItsWheelComingBack) {
  wheelObj->setActive(false);
  EXPECT_EQ(joint->nativeJoint(), nullptr);  // went with the wheel's body
  joint->setMotor({-360, 1000});
  wheelObj->setActive(true);
  steps(80);
  ASSERT_NE(joint->nativeJoint(), nullptr);
  EXPECT_NEAR(joint->jointSpeed(), -360.0f, 5.0f);
}

// ---- content ---------------------------------------------------------------------------------

// The polygon collider fills what the drawing fills: a concave outline holds
// its arms but not its notch, and an outline that crosses itself has no inside
// at all (not part of one, and not the hull its corners would give).
TEST_F(Physics2DTest, PolygonCollidersFillExactlyTheInsideOfTheirOutline) {
  std::vector<Vec2> star;
  for (int i = 0; i < 5; ++i) {
    float a = (90.0f + 144.0f * static_cast<float>(i)) * kDegToRad;
    star.push_back({std::cos(a), std::sin(a)});
  }
  struct Case {
    const char* name;
    std::vector<Vec2> outline;
    std::vector<std::pair<Vec2, bool>> probes;  // point (local), inside
  };
  const Case cases[] = {
      {"concave L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, {{{0.5f, 1.5f}, true}, {{1.5f, 0.5f}, true}, {{1.5f, 1.5f}, false}}},
      {"pentagram", star, {{{0, 0}, false}, {{0, 0.9f}, false}}},
      {"bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, {{{0.2f, 0.5f}, false}, {{0.5f, 0.2f}, false}}},
  };
  float x = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object& o = make(c.name, {x, 0});
    auto& poly = o.addComponent<PolygonCollider2D>();
    poly.setPoints(c.outline);
    physics.syncTransforms();
    bool anyInside = false;
    for (auto [p, inside] : c.probes) {
      EXPECT_EQ(poly.overlapPoint(Vec2{x, 0} + p), inside) << p.x << ", " << p.y;
      anyInside = anyInside || inside;
    }
    EXPECT_EQ(poly.inWorld(), anyInside);
    x += 10;
  }
}

TEST_F(Physics2DTest, BodiesAndCollidersComeFromSceneFiles) {
  ASSERT_TRUE(e.loadSceneFile(std::string(GAME_TEST_DATA) + "/physics_content/scenes/Bodies.json"));
  Object* crate = e.find("Crate");
  Object* platform = e.find("Platform");
  ASSERT_TRUE(crate && platform);
  auto* b = crate->getComponent<Body2D>();
  EXPECT_EQ(b->bodyType(), BodyType2D::Dynamic);
  EXPECT_FLOAT_EQ(b->mass(), 4.0f);
  EXPECT_FLOAT_EQ(b->gravityScale(), 0.5f);
  EXPECT_TRUE(b->freezeRotation());
  EXPECT_NEAR(b->velocity().x, 1.0f, 1e-5f);
  EXPECT_EQ(platform->getComponent<Body2D>()->bodyType(), BodyType2D::Kinematic);
  LayerMask all{0xffffffffu};
  // The platform's box is offset by one metre to the right.
  EXPECT_EQ(physics.overlapCircle({1.9f, 3}, 0.05f, all), platform->getComponent<BoxCollider2D>());
  EXPECT_EQ(physics.overlapCircle({-0.5f, 3}, 0.05f, all), nullptr);
  // The sensor child rides the crate.
  Collider2D* sensor = e.find("Crate/Sensor")->getComponent<CircleCollider2D>();
  EXPECT_TRUE(sensor->isTrigger());
  EXPECT_EQ(sensor->attachedBody(), b);
  EXPECT_EQ(physics.overlapCircle({5, 3}, 0.05f, LayerMask{1u}), sensor);
  // The car's wheel joint, with its motor setting.
  auto* joint = e.find("Car")->getComponent<WheelJoint2D>();
  ASSERT_NE(joint, nullptr);
  EXPECT_EQ(joint->connectedBody.get(), e.find("Car/Wheel")->getComponent<Body2D>());
  EXPECT_TRUE(joint->useMotor());
  EXPECT_FLOAT_EQ(joint->motor().motorSpeed, -90.0f);
  EXPECT_FLOAT_EQ(joint->motor().maxMotorTorque, 500.0f);
  steps(50);
  ASSERT_NE(joint->nativeJoint(), nullptr);
  EXPECT_NEAR(joint->jointSpeed(), -90.0f, 2.0f);
}

}  // namespace

namespace {

TEST(Physics2DContent, TheContentCheckFindsBadLayerPairsAndBodySettings) {
  {
    Engine e(testing_support::coreOptions("physics_content"));
    EXPECT_EQ(checkContent(e), std::vector<std::string>{});
  }
  Engine e(testing_support::coreOptions("physics_content_broken"));
  auto problems = checkContent(e);
  auto has = [&](const std::string& a, const std::string& b) {
    for (auto& p : problems)
      if (p.find(a) != std::string::npos && p.find(b) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("Nowhere", "unknown layer")) << ::testing::PrintToString(problems);
  EXPECT_TRUE(has("[\"Ground\"]", "not a pair"));
  EXPECT_TRUE(has("Crate", "floating"));
  EXPECT_TRUE(has("Feather", "mass must be above 0"));
  EXPECT_TRUE(has("Wheel", "sideways"));
  EXPECT_TRUE(has("Star", "points: the outline crosses itself"));
  // Broken entries are skipped, not half applied: no pair of layers is ignored.
  auto* physics = e.subsystem<Physics2D>();
  EXPECT_FALSE(physics->getIgnoreLayerCollision(0, 1));
}

}  // namespace
