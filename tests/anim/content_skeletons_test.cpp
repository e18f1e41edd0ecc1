// The shipped skeletons: the names the game plays, sensible timing, and a
// figure that stands on its origin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/anim/skeleton.h"

using namespace engine;

namespace {

// Starts inside out, so the first point measured sets both ends. A figure with no shapes would
// keep its minimum above its maximum.
struct Bounds {
  float minY = std::numeric_limits<float>::max(), maxY = std::numeric_limits<float>::lowest();
};

// A null anim measures the setup pose. The steps must run in this order: keys add to the setup
// values, and the shapes are placed by the world transforms that updateWorld() derives from the
// local ones.
Bounds boundsOf(const SkeletonData& sk, const AnimationData* anim, float t) {
  SkeletonPose pose;
  pose.setToSetup(sk);
  if (anim) pose.apply(sk, *anim, t);
  pose.updateWorld(sk);
  Bounds b;
  for (const auto& s : poseShapes(sk, pose))
    for (const auto& p : s.points) {
      // A polygon's points are its outline, while a circle or capsule gives centre points, so its
      // radius must be added to reach the edge.
      const float r = s.kind == PosedShapeKind::Polygon ? 0.0f : s.radius;
      b.minY = std::min(b.minY, p.y - r);
      b.maxY = std::max(b.maxY, p.y + r);
    }
  return b;
}

std::shared_ptr<const SkeletonData> shipped(const std::string& name) {
  auto r = loadSkeletonFile(std::string(GAME_SOURCE_DIR) + "/content/skeletons/" + name + ".json");
  EXPECT_TRUE(r) << r.error;
  return r.data;
}

struct Expected {
  const char* skeleton;
  std::vector<std::string> animations;
  const char* standing;  // an animation with both feet on the floor at its start
};

class ShippedSkeleton : public ::testing::TestWithParam<Expected> {};

}  // namespace

TEST_P(ShippedSkeleton, HoldsExactlyTheNamesTheGamePlays) {
  auto sk = shipped(GetParam().skeleton);
  ASSERT_TRUE(sk);
  auto names = sk->animationNames();
  auto want = GetParam().animations;
  // The table lists names in free order, but animationNames() is compared as a sorted list. A
  // missing, extra or misspelt name then fails this one comparison.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names, want);
  for (const auto& [name, anim] : sk->animations) {
    EXPECT_GE(anim.duration, 0.3f) << name;
    EXPECT_LE(anim.duration, 0.8f) << name;
  }
}

TEST_P(ShippedSkeleton, StandsAboutOnePointEightTallOnItsOrigin) {
  auto sk = shipped(GetParam().skeleton);
  ASSERT_TRUE(sk);
  const Bounds setup = boundsOf(*sk, nullptr, 0.0f);
  EXPECT_NEAR(setup.minY, 0.0f, 0.01f);
  EXPECT_NEAR(setup.maxY, 1.8f, 0.1f);
  const AnimationData* stand = sk->findAnimation(GetParam().standing);
  ASSERT_NE(stand, nullptr);
  EXPECT_NEAR(boundsOf(*sk, stand, 0.0f).minY, 0.0f, 0.02f);
}

TEST_P(ShippedSkeleton, LoopsJoinUpAndNothingSinksIntoTheFloor) {
  auto sk = shipped(GetParam().skeleton);
  ASSERT_TRUE(sk);
  for (const auto& [name, anim] : sk->animations) {
    // Samples both ends and 19 moments between them; a 0.4 s animation is checked every 0.02 s.
    for (int i = 0; i <= 20; ++i) {
      const float t = anim.duration * static_cast<float>(i) / 20.0f;
      EXPECT_GT(boundsOf(*sk, &anim, t).minY, -0.03f) << name << " at " << t;
    }
    // A run cycle or idle that jumps at its seam shows as a twitch every cycle.
    SkeletonPose first, last;
    first.setToSetup(*sk);
    last.setToSetup(*sk);
    first.apply(*sk, anim, 0.0f);
    last.apply(*sk, anim, anim.duration);
    // Only these three cycles must close. The other moves may end in a different pose from the one
    // they began in, and x and scale are not compared even here.
    if (name == "Raje Run" || name == "Idle" || name == "Raje Duck")
      for (size_t k = 0; k < first.local.size(); ++k) {
        EXPECT_NEAR(first.local[k].rotation, last.local[k].rotation, 1e-3f) << name << " bone " << sk->bones[k].name;
        EXPECT_NEAR(first.local[k].y, last.local[k].y, 1e-3f) << name << " bone " << sk->bones[k].name;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Content, ShippedSkeleton,
    ::testing::Values(Expected{"raje",
                               {"Raje Run", "Raje Jump2", "Raje Attack 1", "Raje Attack2", "Raje Block", "Raje Duck",
                                "Raje Hit"},
                               "Raje Run"},
                      Expected{"soldier", {"Raje Run", "Raje Hit", "Idle"}, "Idle"}),
    [](const ::testing::TestParamInfo<Expected>& info) { return std::string(info.param.skeleton); });

TEST(ShippedSkeletonShape, DuckBringsTheHeroWellDown) {
  auto sk = shipped("raje");
  ASSERT_TRUE(sk);
  // The setup pose is between 1.7 and 1.9 tall by the test above, so a top under 1.35 is a drop of
  // at least 0.35.
  EXPECT_LT(boundsOf(*sk, sk->findAnimation("Raje Duck"), 0.0f).maxY, 1.35f);
}
