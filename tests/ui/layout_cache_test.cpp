// The kept UI layout: asked again with nothing changed it is not worked out
// again, and every kind of change the game makes between two questions (a
// rectangle's fields, a scale, an active or enabled switch, new and ended
// objects, a new parent, a canvas's order or scaler, the screen) is seen by
// the very next hit test.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ui_fixture.h"

using namespace engine;
using ui_test::RectPlacement;

namespace {

// Canvas units are screen pixels at 1280x720: (0, 0) is the screen's centre.
Vec2 screenPoint(Vec2 fromCentre) { return {640 + fromCentre.x, 360 - fromCentre.y}; }

}  // namespace

class LayoutCacheTest : public ui_test::UiFixture {
protected:
  struct Scene {
    Object* canvas;
    Object* panel;  // 400x400 at the centre
    Image* a;       // 100x100 at the centre of the panel
    Image* b;       // 100x100, 200 to the right
  };

  Scene build() {
    Scene s;
    s.canvas = &canvas();
    s.panel = &image("Panel", *s.canvas, {.size = {400, 400}}).object();
    s.a = &image("A", *s.panel, {.size = {100, 100}});
    s.b = &image("B", *s.canvas, {.size = {100, 100}, .position = {200, 0}});
    return s;
  }

  std::string hitAt(Vec2 fromCentre) {
    Graphic* g = ui_->hitTest(screenPoint(fromCentre));
    return g ? g->object().name() : "-";
  }
};

TEST_F(LayoutCacheTest, KeptUntilSomethingInItChanges) {
  Scene s = build();
  EXPECT_EQ(hitAt({0, 0}), "A");
  const uint64_t built = ui_->layoutBuilds();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(hitAt({0, 0}), "A");
    EXPECT_EQ(hitAt({200, 0}), "B");
    ui_->drawList();
  }
  engine_->runFrames(3);
  EXPECT_EQ(ui_->layoutBuilds(), built);
  // A world object moving or a text changing is no change to the layout.
  auto& world = engine_->createObject("World");
  engine_->runFrames(1);
  const uint64_t afterWorld = ui_->layoutBuilds();
  world.transform().setLocalPosition({5, 0, 0});
  EXPECT_EQ(hitAt({0, 0}), "A");
  EXPECT_EQ(ui_->layoutBuilds(), afterWorld);
  Text& label = rect("Label", *s.canvas, {}).addComponent<Text>();
  label.text = "one";
  EXPECT_EQ(ui_->drawList().back(), &label);
  const uint64_t withLabel = ui_->layoutBuilds();
  EXPECT_GT(withLabel, afterWorld);
  // A text is read when it is painted, so a new one needs no new layout.
  label.text = "two";
  EXPECT_EQ(ui_->drawList().back(), &label);
  EXPECT_EQ(hitAt({0, 0}), "A");  // a text catches no presses
  EXPECT_EQ(ui_->layoutBuilds(), withLabel);
}

TEST_F(LayoutCacheTest, EveryChangeIsSeenByTheNextHitTest) {
  struct Case {
    const char* what;
    Vec2 probe;  // from the screen's centre
    const char* before;
    const char* after;
    std::function<void(Scene&)> change;
  };
  const Case cases[] = {
      {"anchored position",
       {0, 150},
       "Panel",
       "A",
       [](Scene& s) {
         s.a->rect()->anchoredPosition = {0, 150};
       }},
      {"size",
       {45, 0},
       "A",
       "Panel",
       [](Scene& s) {
         s.a->rect()->sizeDelta = {50, 50};
       }},
      {"anchors",
       {-150, 0},
       "Panel",
       "A",
       [](Scene& s) {
         s.a->rect()->anchorMin = {0, 0.5f};
         s.a->rect()->anchorMax = {0, 0.5f};
         s.a->rect()->anchoredPosition = {50, 0};
       }},
      {"pivot",
       {80, 0},
       "Panel",
       "A",
       [](Scene& s) {
         s.a->rect()->pivot = {0, 0.5f};
       }},
      {"scale",
       {45, 0},
       "A",
       "Panel",
       [](Scene& s) {
         s.a->transform().setLocalScale({0.5f, 0.5f, 1});
       }},
      {"parent's rectangle",
       {0, 100},
       "Panel",
       "A",
       [](Scene& s) {
         s.panel->getComponent<UiRect>()->anchoredPosition = {0, 100};
       }},
      {"switched off", {0, 0}, "A", "Panel", [](Scene& s) { s.a->object().setActive(false); }},
      {"parent switched off", {0, 0}, "A", "-", [](Scene& s) { s.panel->setActive(false); }},
      {"graphic disabled", {0, 0}, "A", "Panel", [](Scene& s) { s.a->setEnabled(false); }},
      {"catches no presses", {0, 0}, "A", "Panel", [](Scene& s) { s.a->raycastTarget = false; }},
      {"new graphic on top",
       {0, 0},
       "A",
       "Cover",
       [this](Scene& s) {
         image("Cover", *s.canvas, {.size = {50, 50}});
       }},
      {"new parent", {200, 0}, "B", "A", [](Scene& s) { s.a->transform().setParent(&s.b->transform(), false); }},
      {"destroyed",
       {0, 0},
       "A",
       "Panel",
       [this](Scene& s) {
         engine_->destroy(&s.a->object());
         engine_->runFrames(1);
       }},
      {"screen size",
       {0, 0},
       "A",
       "-",
       [this](Scene&) {
         setScreen({640, 720});
       }},
      {"scaler",
       {70, 0},
       "Panel",
       "A",
       [](Scene& s) {
         s.canvas->getComponent<CanvasScaler>()->referenceResolution = {640, 360};
       }},
      {"canvas order",
       {0, -170},
       "Over",
       "Panel",
       [](Scene& s) { s.canvas->getComponent<Canvas>()->sortingOrder = 10; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Scene s = build();
    // A second canvas draws over the first, low on the panel.
    auto& over = canvas();
    over.setName("OverCanvas");
    over.getComponent<Canvas>()->sortingOrder = 1;
    image("Over", over, {.size = {40, 40}, .position = {0, -170}});
    ASSERT_EQ(hitAt(c.probe), c.before);
    hitAt(c.probe);
    const uint64_t built = ui_->layoutBuilds();
    c.change(s);
    EXPECT_EQ(hitAt(c.probe), c.after);
    if (std::string(c.what) != "catches no presses") {  // read as it is hit, never kept
      EXPECT_GT(ui_->layoutBuilds(), built);
    }
    const uint64_t rebuilt = ui_->layoutBuilds();
    EXPECT_EQ(hitAt(c.probe), c.after);
    EXPECT_EQ(ui_->layoutBuilds(), rebuilt);
  }
}
