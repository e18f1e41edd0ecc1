// Skeletons on screen: the posed shapes of a skeleton player, filled where
// the bones put them, mirrored by a negative scale, with or without a
// SkeletonRenderer of their own.
#include "engine/anim/skeleton_animation.h"
#include "engine/render/skeleton_renderer.h"
#include "render_fixture.h"

using namespace engine;
using render_test::kBackground;

namespace {

// A post with an arm to the right: a red rect on the root bone, a blue
// circle at the end of the arm bone.
const char* kSkeleton = R"({
  "bones": [{"name": "root"},
            {"name": "arm", "parent": "root", "x": 0, "y": 2, "rotation": 0, "length": 3}],
  "shapes": [{"bone": "root", "kind": "rect", "x": 0, "y": 1, "width": 1, "height": 2, "color": "#ff0000"},
             {"bone": "arm", "kind": "circle", "x": 3, "y": 0, "radius": 0.75, "color": "#0000ff"},
             {"bone": "arm", "kind": "capsule", "from": [0, 0], "to": [2, 0], "radius": 0.25, "color": "#00ff00"}],
  "animations": {"Raise": {"duration": 1, "bones": {"arm": [{"time": 0, "rotation": 90}]}}}
})";

class SkeletonDrawTest : public render_test::RenderFixture {
protected:
  void SetUp() override {
    RenderFixture::SetUp();
    camera();
    auto parsed = parseSkeleton(kSkeleton, "post.json");
    ASSERT_TRUE(parsed) << parsed.error;
    data_ = parsed.data;
  }
  SkeletonAnimation& post(Vec3 pos) {
    auto& o = engine_->createObject("Post");
    o.transform().setPosition(pos);
    auto& a = o.addComponent<SkeletonAnimation>();
    a.setSkeletonData(data_);
    return a;
  }
  std::shared_ptr<const SkeletonData> data_;
};

const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1};

}  // namespace

TEST_F(SkeletonDrawTest, ShapesAreFilledWhereTheBonesPutThem) {
  post({-2, -2, 0});
  frame();
  EXPECT_PIXEL(px(-2), py(-1.5f), kRed);         // the post
  EXPECT_PIXEL(px(-2 + 3), py(0), kBlue);        // the hand at the arm's end
  EXPECT_PIXEL(px(-2 + 1.2f), py(0), kGreen);    // the arm itself
  EXPECT_PIXEL(px(-2 - 1.5f), py(0), kBackground);
}

TEST_F(SkeletonDrawTest, ANegativeScaleMirrorsTheSkeleton) {
  auto& a = post({2, -2, 0});
  a.transform().setLocalScale({-1, 1, 1});
  frame();
  EXPECT_PIXEL(px(2 - 3), py(0), kBlue);
  EXPECT_PIXEL(px(2 + 3), py(0), kBackground);
}

TEST_F(SkeletonDrawTest, ThePoseFollowsTheAnimation) {
  auto& a = post({0, -2, 0});
  a.state().setAnimation(0, "Raise", true);
  engine_->runFrames(2);
  // The arm points up now: the hand is 3 units above the shoulder.
  EXPECT_PIXEL(px(0), py(3), kBlue);
  EXPECT_PIXEL(px(3), py(0), kBackground);
}

TEST_F(SkeletonDrawTest, ARendererOfItsOwnSortsAndTintsIt) {
  auto& a = post({0, -2, 0});
  a.sortingLayer = "Background";
  square("cover", {0, -1.5f, 0}, Color{1, 1, 0, 1}, 1);
  frame();
  EXPECT_PIXEL(px(0), py(-1.5f), (Color{1, 1, 0, 1}));  // the player's own layer is below Default
  auto& r = a.object().addComponent<SkeletonRenderer>();
  r.sortingLayerName = "Foreground";
  r.color = Color{0.5f, 0.5f, 0.5f, 1};
  frame();
  EXPECT_PIXEL(px(0), py(-1.5f), (Color{0.5f, 0, 0, 1}));
  // Drawn once, not also as a player without a renderer.
  auto order = render_->drawOrder(*Camera::main(*engine_));
  EXPECT_EQ(std::count(order.begin(), order.end(), &r), 1);
}
