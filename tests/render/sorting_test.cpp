// Draw order: sorting layers in the order content/layers.json lists them,
// then sorting order, then distance from the camera; cameras by depth, each
// clearing its own part of the screen; overlays on top of everything.
#include "engine/render/painter.h"
#include "render_fixture.h"

using namespace engine;
using render_test::kBackground;

namespace {

class SortingTest : public render_test::RenderFixture {};

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

}  // namespace

TEST_F(SortingTest, SortingLayersComeFromTheContentInTheirOrder) {
  const auto& layers = render_->sortingLayers();
  ASSERT_GE(layers.size(), 3u);
  EXPECT_LT(render_->sortingLayerIndex("Background"), render_->sortingLayerIndex("Default"));
  EXPECT_LT(render_->sortingLayerIndex("Default"), render_->sortingLayerIndex("Character"));
  EXPECT_LT(render_->sortingLayerIndex("Character"), render_->sortingLayerIndex("Foreground"));
  EXPECT_EQ(render_->sortingLayerIndex("Nowhere"), -1);
}

TEST_F(SortingTest, LayerThenOrderThenDepthDecideWhatIsOnTop) {
  Camera& cam = camera();
  struct Case {
    const char* name;
    const char* layer;
    int order;
    float z;
    Color color;
  };
  // Listed in the order they must be drawn; created in a scrambled order.
  const Case drawn[] = {
      {"bg", "Background", 50, -5, kRed},          // a high order cannot lift a lower layer
      {"far", "Default", 0, 3, kGreen},            // same layer and order: the farther first
      {"near", "Default", 0, -3, kBlue},
      {"ordered", "Default", 1, 8, kRed},          // a higher order wins over being nearer
      {"unknownLayer", "NoSuchLayer", 2, 0, kGreen},  // treated as Default
      {"front", "Foreground", -10, 9, kBlue},
  };
  for (int i : {3, 0, 5, 1, 4, 2}) {
    auto& r = square(drawn[i].name, {0, 0, drawn[i].z}, drawn[i].color);
    r.sortingLayerName = drawn[i].layer;
    r.sortingOrder = drawn[i].order;
  }
  auto order = render_->drawOrder(cam);
  ASSERT_EQ(order.size(), 6u);
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i]->object().name(), drawn[i].name) << i;

  frame();
  EXPECT_PIXEL(px(0), py(0), kBlue);
  engine_->find("front")->setActive(false);
  frame();
  EXPECT_PIXEL(px(0), py(0), kGreen);
  engine_->find("unknownLayer")->getComponent<SpriteRenderer>()->setEnabled(false);
  frame();
  EXPECT_PIXEL(px(0), py(0), kRed);
}

TEST_F(SortingTest, CamerasDrawByDepthIntoTheirRectangles) {
  Camera& left = camera({0, 0, -10});
  left.depth = 1;
  left.rect = {0, 0, 0.5f, 1};
  auto& o = engine_->createObject("Right Camera");
  o.transform().setPosition({100, 0, -10});
  Camera& right = o.addComponent<Camera>();
  right.depth = 0;
  right.backgroundColor = kBlue;
  square("near origin", {0, 0, 0}, kRed, 1);
  square("far away", {100, 0, 0}, kGreen, 1);
  frame();
  // The left camera covers the left half with its own background and sprite;
  // the right camera drew the whole screen first.
  EXPECT_PIXEL(80, 90, kRed);
  EXPECT_PIXEL(20, 20, kBackground);
  EXPECT_PIXEL(240, 90, kBlue);
  EXPECT_PIXEL(160 + 20, 90, kBlue);
  right.rect = {0.5f, 0, 0.5f, 1};
  frame();
  EXPECT_PIXEL(240, 90, kGreen);
}

TEST_F(SortingTest, OverlaysDrawOverTheWorldInTheirOrder) {
  camera();
  square("world", {0, 0, 0}, kRed, 4);
  int late = render_->addOverlay([](Painter& p) { p.fillRect({150, 80, 20, 20}, Color{0, 0, 1, 1}); }, 5);
  render_->addOverlay([](Painter& p) { p.fillRect({150, 80, 10, 10}, Color{0, 1, 0, 1}); }, 1);
  frame();
  EXPECT_PIXEL(165, 95, kBlue);
  EXPECT_PIXEL(155, 85, kBlue);  // the later overlay covers the earlier one
  EXPECT_PIXEL(px(-1.5f), py(0), kRed);
  render_->removeOverlay(late);
  frame();
  EXPECT_PIXEL(155, 85, kGreen);
  EXPECT_PIXEL(165, 95, kRed);
}

TEST_F(SortingTest, NothingIsDrawnWithoutATarget) {
  camera();
  square("world", {0, 0, 0}, kRed, 4);
  render_->dropOffscreen();
  EXPECT_FALSE(render_->hasTarget());
  EXPECT_EQ(render_->painter(), nullptr);
  EXPECT_EQ(render_->width(), 1280);
  frame();
  EXPECT_EQ(render_->pixel(0, 0), Color::clear());
}
