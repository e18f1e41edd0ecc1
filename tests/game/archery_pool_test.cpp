// The archery pool, targets and spawner: what the pool hands out and when it
// grows, targets' lifetimes and the spawner's rhythm, and the pool being
// ready before any bow or spawner starts whatever the order of the scene.
#include <gtest/gtest.h>

#include <fstream>

#include "archery_fixture.h"

namespace archery_test {
namespace {

// Checks a pool of ready-made object copies, the targets it lends out and the spawner that borrows
// them on a timer. All but the last test build their pool with makePool, take copies by entry name
// and judge the result by how many are active and how many exist. Returning a copy, by hand or
// when its time runs out, is what lets a later request succeed where growth is off. The last test
// loads a whole scene from a file instead, because there the start order is the point.
struct GrowCase {
  const char* name;
  int amount;
  bool grow;
  int requests;
  int served;  // requests that got a copy
  int made;    // copies in the pool afterwards
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const GrowCase& c, std::ostream* os) { *os << c.name; }

class PoolGrowth : public RangeFixture, public ::testing::WithParamInterface<GrowCase> {};

TEST_P(PoolGrowth, ServesWhatItHasAndGrowsOnlyWhereAllowed) {
  const GrowCase& c = GetParam();
  ObjectsPooler& pool = makePool({{{"Target"}, c.amount, c.grow}});
  EXPECT_EQ(inUse("Target"), 0) << "copies are made inactive";
  int served = 0;
  // Nothing is returned inside the loop, so each request needs another copy. With 2 made and
  // growth on, 5 requests use the 2 and add 3, giving served 5 and made 5. With growth off, the
  // third request gets null and served stays at 2.
  for (int i = 0; i < c.requests; ++i)
    if (pool.InstantiatePooledObject("Target", {static_cast<float>(i), 2, 0}, engine::Quat::identity())) ++served;
  EXPECT_EQ(served, c.served);
  EXPECT_EQ(static_cast<int>(poolCopies("Target").size()), c.made);
  EXPECT_EQ(inUse("Target"), c.served);
}

INSTANTIATE_TEST_SUITE_P(Entries, PoolGrowth,
                         ::testing::Values(GrowCase{"two_fixed_serve_two", 2, false, 3, 2, 2},
                                           GrowCase{"two_growing_serve_all", 2, true, 5, 5, 5},
                                           GrowCase{"none_made_none_served", 0, false, 1, 0, 0},
                                           GrowCase{"none_made_but_growing", 0, true, 2, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RangeFixture, AGrownCopyStaysInThePoolAndIsReusedLater) {
  ObjectsPooler& pool = makePool({{{"Target"}, 1, true}});
  Object* a = pool.InstantiatePooledObject("Target", {}, engine::Quat::identity());
  Object* b = pool.InstantiatePooledObject("Target", {}, engine::Quat::identity());
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  pool.ReturnToPool(*b);
  // a is still out, so b is the only free copy and the request must return exactly b. Had the pool
  // grown again, the count below would be 3.
  EXPECT_EQ(pool.InstantiatePooledObject("Target", {}, engine::Quat::identity()), b);
  EXPECT_EQ(poolCopies("Target").size(), 2u);
}

TEST_F(RangeFixture, UnknownNamesAndExhaustedEntriesYieldNothingWithoutHarm) {
  ObjectsPooler& pool = makePool({{{"Target"}, 1, false}});
  EXPECT_EQ(pool.InstantiatePooledObject("Nothing", {}, engine::Quat::identity()), nullptr);
  // The lookup takes the entry's exact name; a clone-style suffix is not stripped.
  EXPECT_EQ(pool.InstantiatePooledObject("Target(Clone)", {}, engine::Quat::identity()), nullptr);
  ASSERT_NE(pool.InstantiatePooledObject("Target", {}, engine::Quat::identity()), nullptr);
  // The single copy is already out and the entry may not grow, so the timed request yields null
  // just as the plain one does.
  EXPECT_EQ(pool.InstantiateAndDeactivatePooledObject("Target", {}, engine::Quat::identity(), 1), nullptr);
  EXPECT_EQ(poolCopies("Target").size(), 1u);
}

TEST_F(RangeFixture, ACopyActiveItselfUnderAnInactiveParentCountsAsFree) {
  ObjectsPooler& pool = makePool({{{"Target"}, 1, false}});
  Object* t = pool.InstantiatePooledObject("Target", {}, engine::Quat::identity());
  ASSERT_NE(t, nullptr);
  Object& shelf = eng().createObject("Shelf");
  t->transform().setParent(&shelf.transform());
  // Hides the copy through its parent while its own active flag stays true. The pool must
  // therefore judge by the state in the hierarchy, or this copy would count as taken and the
  // request below would get null.
  shelf.setActive(false);
  EXPECT_TRUE(t->activeSelf());
  EXPECT_EQ(pool.InstantiatePooledObject("Target", {1, 1, 0}, engine::Quat::identity()), t);
}

TEST_F(RangeFixture, InstantiateAndDeactivateTakesTheCopyBackAfterItsTime) {
  ObjectsPooler& pool = makePool({{{"Target"}, 1, false}});
  Object* t = pool.InstantiateAndDeactivatePooledObject("Target", {2, 3, 0}, engine::Quat::identity(), 1.0f);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->activeInHierarchy());
  EXPECT_EQ(t->transform().position(), (Vec3{2, 3, 0}));
  // 0.9 and then 0.2 more seconds bracket the one-second limit, leaving room for the frame on
  // which it expires.
  seconds(0.9f);
  EXPECT_TRUE(t->activeInHierarchy());
  seconds(0.2f);
  EXPECT_FALSE(t->activeInHierarchy());
  EXPECT_EQ(t->parent(), &pool.object());
}

TEST_F(RangeFixture, SpawnerPutsUpATargetEveryIntervalAndEachLeavesAfterItsLifetime) {
  makePool({{{"Target"}, 12, false}});
  // The shipped template keeps its targets up briefly; these keep the default.
  const float lifetime = eng().createObject("Probe").addComponent<Target>().deactivateTime;
  EXPECT_FLOAT_EQ(lifetime, 30.0f);
  // Set while the copies are still idle in the pool, so each target is put up with the 30 seconds
  // that the counts below rely on.
  for (Object* o : poolCopies("Target")) o->getComponent<Target>()->deactivateTime = lifetime;
  Object& s = eng().createObject("Spawner");
  s.transform().setPosition({5, 2, 0});
  auto& spawner = s.addComponent<TargetSpawner>();
  EXPECT_FLOAT_EQ(spawner.spawnTime, 3.0f);
  frames(1);
  // Stops just short of the 3-second interval; the next 0.2 seconds carry the clock past it, so
  // there is no target at the very start.
  seconds(2.9f);
  EXPECT_EQ(inUse("Target"), 0);
  seconds(0.2f);
  ASSERT_EQ(inUse("Target"), 1);
  Object* first = spawner.LastTarget();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->parent(), &s) << "hung at the spawner";
  EXPECT_EQ(first->transform().position(), (Vec3{5, 2, 0}));
  EXPECT_TRUE(first->getComponent<engine::Body3D>()->isKinematic()) << "a target hangs until it is hit";
  seconds(3.0f);
  EXPECT_EQ(inUse("Target"), 2);
  // With the defaults about ten are up at once.
  seconds(26.8f);
  // The clock stands near 32.9 seconds. Targets went up at 3, 6 and so on to 30, which makes ten,
  // and the first is due to leave at about 33, so it is still up. The pool's 12 copies never limit
  // the count.
  EXPECT_EQ(inUse("Target"), 10);
  EXPECT_TRUE(first->activeInHierarchy());
}

TEST_F(RangeFixture, ASpawnerWithNoFreeTargetSkipsItsRoundAndCarriesOn) {
  makePool({{{"Target"}, 1, false}});
  Object& s = eng().createObject("Spawner");
  auto& spawner = s.addComponent<TargetSpawner>();
  spawner.spawnTime = 0.5f;
  frames(1);
  seconds(0.6f);
  Object* only = spawner.LastTarget();
  ASSERT_NE(only, nullptr);
  seconds(1.5f);  // three rounds with the only target still up
  // A round that finds nothing free leaves LastTarget pointing at the earlier target instead of
  // clearing it.
  EXPECT_EQ(spawner.LastTarget(), only);
  EXPECT_EQ(inUse("Target"), 1);
  ObjectsPooler::instance->ReturnToPool(*only);
  // With rounds every 0.5 seconds, this wait is long enough to contain one.
  seconds(0.5f);
  EXPECT_TRUE(only->activeInHierarchy()) << "put up again once it is free";
  EXPECT_EQ(only->parent(), &s);
}

TEST_F(RangeFixture, ATargetGoesBackToThePoolAfterItsLifetimeEveryTimeItIsPutUp) {
  ObjectsPooler& pool = makePool({{{"Target"}, 1, false}});
  // The second round shows that the lifetime starts afresh on each activation and not just the
  // first time.
  for (int round = 0; round < 2; ++round) {
    Object* t = pool.InstantiatePooledObject("Target", {3, 2, 0}, engine::Quat::identity());
    ASSERT_NE(t, nullptr) << "round " << round;
    t->getComponent<engine::Body3D>()->setIsKinematic(false);  // knocked loose
    // Read from the copy because the template sets its own lifetime, different from the
    // component's default.
    const float life = t->getComponent<Target>()->deactivateTime;
    seconds(life - 0.1f);
    EXPECT_TRUE(t->activeInHierarchy());
    seconds(0.2f);
    EXPECT_FALSE(t->activeInHierarchy());
    EXPECT_EQ(t->parent(), &pool.object());
    // The target went up at (3, 2, 0); coming back also resets its place relative to the pool.
    EXPECT_EQ(t->transform().localPosition(), (Vec3{}));
    EXPECT_TRUE(t->getComponent<engine::Body3D>()->isKinematic()) << "hangs again when next put up";
  }
}

// The scene lists the bow and the spawner before the pool: the pool still
// has its copies ready by the time they start.
TEST_F(RangeFixture, ThePoolIsReadyBeforeBowsAndSpawnersStartWhateverTheSceneOrder) {
  fs::path dir = fs::path(::testing::TempDir()) / "archery_order";
  fs::create_directories(dir);
  fs::path file = dir / "Order.json";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the scene is loaded.
  std::ofstream(file) << R"({"name": "Order", "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographic": false}]},
    {"name": "Bow", "position": [-4, 0, 0], "components": [{"type": "TripleArrow", "ArrowManager": "Arrows", "arrows": 9}]},
    {"name": "Spawner", "components": [{"type": "TargetSpawner", "spawnTime": 0.1}]},
    {"name": "Arrows"},
    {"name": "Pool", "components": [{"type": "ObjectsPooler", "pooledObjectEntries": [
      {"obj": "Arrow", "pooledAmount": 3, "willGrow": false}, {"obj": "Target", "pooledAmount": 1, "willGrow": false}]}]}
  ]})";
  ASSERT_TRUE(eng().loadSceneFile(file));
  frames(1);
  auto* bow = eng().findObjectOfType<TripleArrow>();
  ASSERT_NE(bow, nullptr);
  // Loading takes 3 of the bow's 9 arrows and leaves 6. It needs all three copies of an entry that
  // cannot grow, so a pool filled after the bow's start would leave it short.
  EXPECT_EQ(bow->LoadedArrows(), 3);
  EXPECT_EQ(bow->arrows, 6);
  seconds(0.2f);
  EXPECT_NE(eng().findObjectOfType<TargetSpawner>()->LastTarget(), nullptr);
}

}  // namespace
}  // namespace archery_test
