// Canvas scaling and rectangle layout, including the HUD the levels use at
// the three screen sizes the game must fit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui_fixture.h"

using namespace engine;
using ui_test::RectPlacement;

namespace {

// Failures inside this helper are reported at its own lines, so callers that loop add a
// SCOPED_TRACE to name the case.
void expectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3f);
  EXPECT_NEAR(r.y, y, 1e-3f);
  EXPECT_NEAR(r.w, w, 1e-3f);
  EXPECT_NEAR(r.h, h, 1e-3f);
}

// The menus' rule: blend towards the height on screens at least as wide as 16:9.
float gameMatch(Vec2 screen) { return screen.x / screen.y >= 16.0f / 9.0f ? 0.38f : 0.0f; }

}  // namespace

TEST(CanvasScalerMath, BlendsWidthAndHeightInLogSpace) {
  struct Case {
    Vec2 screen;
    float match;
    float expected;
  };
  const Vec2 ref{1280, 720};
  const float w800 = 800.0f / 1280.0f, h1280 = 1280.0f / 720.0f;
  // The expected scale is widthRatio^(1 - match) * heightRatio^match. For 800x1280 the ratios are
  // 0.625 and about 1.778: match 0 gives 0.625, match 1 gives 1.778, and match 0.5 gives their
  // geometric mean, about 1.054, where a plain average would give 1.2.
  const Case cases[] = {
      {{1280, 720}, 0.0f, 1.0f},
      {{1280, 720}, 1.0f, 1.0f},
      {{1920, 1080}, 0.0f, 1.5f},
      {{1920, 1080}, 0.38f, 1.5f},  // same aspect: any match gives the same scale
      {{800, 1280}, 0.0f, w800},
      {{800, 1280}, 1.0f, h1280},
      {{800, 1280}, 0.5f, std::sqrt(w800 * h1280)},
      {{800, 1280}, 0.38f, std::pow(w800, 0.62f) * std::pow(h1280, 0.38f)},
      {{2560, 1080}, 0.38f, std::pow(2.0f, 0.62f) * std::pow(1.5f, 0.38f)},
      {{800, 1280}, 1.7f, h1280},  // out of range is clamped
  };
  for (const auto& c : cases)
    EXPECT_NEAR(CanvasScaler::scaleFactor(c.screen, ref, c.match), c.expected, 1e-4f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
  // A screen with no size falls back to a scale of 1, as its ratios of zero have no usable
  // logarithm.
  EXPECT_FLOAT_EQ(CanvasScaler::scaleFactor({0, 0}, ref, 0.5f), 1.0f);
}

TEST(UiRectLayout, AnchorsPivotSizeAndPosition) {
  struct Case {
    const char* what;
    RectPlacement layout;
    Vec2 scale;
    Rect expected;
  };
  const Rect parent{100, 50, 400, 200};
  // Rectangles are y-up, with x and y at the lower left corner. For the top-left case the anchor
  // is the parent's corner (100, 250); moving by (8, -8) puts the pivot at (108, 242), and a pivot
  // at the top left leaves the lower edge at 242 - 30 = 212. When stretched, size is added to the
  // span of the anchors: 400 - 20 = 380 wide.
  const Case cases[] = {
      {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 40}, {0, 0}}, {1, 1}, {250, 130, 100, 40}},
      {"centred, moved", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 40}, {10, -20}}, {1, 1}, {260, 110, 100, 40}},
      {"stretched", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {1, 1}, parent},
      {"stretched with margins", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -10}, {0, 0}}, {1, 1}, {110, 55, 380, 190}},
      {"top-left corner, pivot top-left", {{0, 1}, {0, 1}, {0, 1}, {60, 30}, {8, -8}}, {1, 1}, {108, 212, 60, 30}},
      {"bottom-right corner, pivot bottom-right", {{1, 0}, {1, 0}, {1, 0}, {60, 30}, {-5, 5}}, {1, 1}, {435, 55, 60, 30}},
      {"top strip", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 40}, {0, 0}}, {1, 1}, {100, 210, 400, 40}},
      {"scaled around the pivot", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {0, 0}}, {2, 0.5f}, {300, 150, 200, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A static function of its arguments, so these cases need no engine, canvas or screen.
    Rect r = UiRect::layout(parent, c.layout.anchorMin, c.layout.anchorMax, c.layout.pivot, c.layout.size, c.layout.position, c.scale);
    expectRect(r, c.expected.x, c.expected.y, c.expected.w, c.expected.h);
  }
}

class LayoutTest : public ui_test::UiFixture {};

TEST_F(LayoutTest, NestedRectanglesFollowParentsAndScreen) {
  auto& cv = canvas(0);
  // A panel in the top-right corner, and a button stretched inside it with a margin.
  auto& panel = rect("Panel", cv, {{1, 1}, {1, 1}, {1, 1}, {300, 200}, {-20, -20}});
  auto& inner = rect("Inner", panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}});
  expectRect(panel.getComponent<UiRect>()->canvasRect(), 960, 500, 300, 200);
  expectRect(inner.getComponent<UiRect>()->canvasRect(), 970, 510, 280, 180);
  // Screen pixels are y-down: the panel sits 20 px below the top edge.
  expectRect(panel.getComponent<UiRect>()->screenRect(), 960, 20, 300, 200);

  setScreen({1920, 1080});  // scale 1.5: the same layout, larger
  expectRect(panel.getComponent<UiRect>()->screenRect(), 1440, 30, 450, 300);
  // Canvas units times 1.5, after turning y over: x is 970 * 1.5 = 1455, and the top edge is (720
  // - 510 - 180) * 1.5 = 45.
  expectRect(inner.getComponent<UiRect>()->screenRect(), 1455, 45, 420, 270);

  // A parent scaled to half shrinks its children around its pivot (top-right).
  setScreen({1280, 720});
  // The pivot stays at (1260, 700) while the panel becomes 150x100. The child's margin of 10 units
  // halves as well, so it starts 5 pixels inside the panel, at 1115 and 25.
  panel.transform().setLocalScale({0.5f, 0.5f, 1});
  expectRect(panel.getComponent<UiRect>()->screenRect(), 1110, 20, 150, 100);
  expectRect(inner.getComponent<UiRect>()->screenRect(), 1115, 25, 140, 90);
}

TEST_F(LayoutTest, ObjectsWithoutRectangleFillTheirParent) {
  auto& cv = canvas(0);
  auto& panel = rect("Panel", cv, {{0, 0}, {0, 0}, {0, 0}, {200, 100}, {10, 10}});
  // Has no UiRect, so it hands the panel's rectangle on unchanged. The leaf stretches across the
  // group and ends up exactly on the panel.
  auto& group = engine_->createObject("Group", &panel);
  auto& leaf = rect("Leaf", group, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  expectRect(leaf.getComponent<UiRect>()->canvasRect(), 10, 10, 200, 100);
}

TEST_F(LayoutTest, SetSizeKeepsAnchorsAndGivesTheAskedSize) {
  auto& cv = canvas(0);
  auto& bar = image("Bar", cv, {{0, 1}, {0, 1}, {0, 1}, {265, 30.9f}, {20, -20}});
  // Both anchors are one point, so the size is taken directly. The pivot is the top left corner,
  // so halving the width moves only the right edge, as an energy bar needs.
  bar.setSize({132.5f, 30.9f});
  EXPECT_NEAR(bar.size().x, 132.5f, 1e-3f);
  expectRect(bar.rect()->canvasRect(), 20, 720 - 20 - 30.9f, 132.5f, 30.9f);

  // The anchors run from 320 to 960, so the strip begins 640 wide with a sizeDelta.x of 0. Setting
  // a size must allow for that span, not just store the number.
  auto& strip = rect("Strip", cv, {{0.25f, 0}, {0.75f, 0}, {0.5f, 0}, {0, 40}, {0, 0}});
  strip.getComponent<UiRect>()->setSize({700, 50});
  EXPECT_NEAR(strip.getComponent<UiRect>()->size().x, 700, 1e-3f);
  EXPECT_NEAR(strip.getComponent<UiRect>()->sizeDelta.x, 60, 1e-3f);  // 700 beyond the 640 the anchors span

  // Starts with an image and no rectangle; after setSize it has one, which the null check below
  // confirms.
  auto& bare = engine_->createObject("Bare", &cv).addComponent<Image>();
  bare.setSize({50, 60});
  ASSERT_NE(bare.rect(), nullptr);
  EXPECT_NEAR(bare.size().y, 60, 1e-3f);
}

// The level HUD: hearts and lives top left, the energy bar top centre,
// pause top right, action buttons bottom right, a move pad bottom left, and
// a centred game-over page. At every supported screen each element lies fully
// on screen and no two overlap.
TEST_F(LayoutTest, LevelHudFitsEverySupportedScreen) {
  const Vec2 screens[] = {{1280, 720}, {1920, 1080}, {800, 1280}};
  for (Vec2 screen : screens) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    // A new engine for each screen keeps the earlier HUD out of this one. Replacing it destroys
    // the old subsystems, so ui_ must be fetched again before setScreen or canvas is called.
    engine_ = std::make_unique<Engine>(ui_test::headless());
    ui_ = engine_->subsystem<Ui>();
    setScreen(screen);
    // The first two screens are exactly 16:9 and get 0.38, which changes nothing at that shape.
    // 800x1280 gets 0, so its scale is 800 / 1280 = 0.625 and the canvas keeps its full width of
    // 1280 units.
    auto& cv = canvas(gameMatch(screen));
    // Order matters: rects is filled in the same order, names in failure messages are looked up by
    // index, and the jump button is read below as entry 8.
    std::vector<Object*> hud = {
        &rect("Heart1", cv, {{0, 1}, {0, 1}, {0, 1}, {56, 50}, {20, -20}}),
        &rect("Heart2", cv, {{0, 1}, {0, 1}, {0, 1}, {56, 50}, {84, -20}}),
        &rect("Heart3", cv, {{0, 1}, {0, 1}, {0, 1}, {56, 50}, {148, -20}}),
        &rect("Lives", cv, {{0, 1}, {0, 1}, {0, 1}, {200, 40}, {20, -78}}),
        &rect("Coins", cv, {{0, 1}, {0, 1}, {0, 1}, {200, 40}, {20, -122}}),
        &rect("Energy", cv, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {265, 31}, {0, -30}}),
        &rect("Pause", cv, {{1, 1}, {1, 1}, {1, 1}, {80, 80}, {-20, -20}}),
        &rect("Attack", cv, {{1, 0}, {1, 0}, {1, 0}, {140, 140}, {-20, 20}}),
        &rect("Jump", cv, {{1, 0}, {1, 0}, {1, 0}, {140, 140}, {-180, 20}}),
        &rect("Left", cv, {{0, 0}, {0, 0}, {0, 0}, {140, 140}, {20, 20}}),
        &rect("Right", cv, {{0, 0}, {0, 0}, {0, 0}, {140, 140}, {180, 20}}),
    };
    // Kept out of the hud list because its two buttons lie on the page and would fail the overlap
    // check. These three are only checked for being on screen.
    auto& page = rect("GameOver", cv, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {640, 400}, {0, 0}});
    auto& home = rect("Home", page, {{0, 0}, {0, 0}, {0, 0}, {260, 90}, {40, 40}});
    auto& restart = rect("Restart", page, {{1, 0}, {1, 0}, {1, 0}, {260, 90}, {-40, 40}});

    std::vector<Rect> rects;
    for (Object* o : hud) rects.push_back(o->getComponent<UiRect>()->screenRect());
    for (Object* o : {&page, &home, &restart}) {
      Rect r = o->getComponent<UiRect>()->screenRect();
      EXPECT_GE(r.x, 0);
      EXPECT_GE(r.y, 0);
      EXPECT_LE(r.x + r.w, screen.x + 1e-3f) << o->name();
      EXPECT_LE(r.y + r.h, screen.y + 1e-3f) << o->name();
    }
    for (size_t i = 0; i < rects.size(); ++i) {
      const Rect& r = rects[i];
      EXPECT_GE(r.x, 0) << hud[i]->name();
      EXPECT_GE(r.y, 0) << hud[i]->name();
      EXPECT_LE(r.x + r.w, screen.x + 1e-3f) << hud[i]->name();
      EXPECT_LE(r.y + r.h, screen.y + 1e-3f) << hud[i]->name();
      // Nothing shrinks below a readable size.
      EXPECT_GE(std::min(r.w, r.h), 16.0f) << hud[i]->name();
      // Starting at i + 1 compares each pair once and no element with itself.
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const Rect& o = rects[j];
        // Two rectangles overlap when their ranges cross on both axes. The comparisons are strict,
        // so elements that merely share an edge pass.
        bool overlap = r.x < o.x + o.w && o.x < r.x + r.w && r.y < o.y + o.h && o.y < r.y + r.h;
        EXPECT_FALSE(overlap) << hud[i]->name() << " overlaps " << hud[j]->name();
      }
    }
    // The jump button, which a finger has to hit. At the smallest scale it is 140 * 0.625 = 87.5
    // pixels across.
    Rect jump = rects[8];
    EXPECT_GE(std::min(jump.w, jump.h), 40.0f);
  }
}

TEST_F(LayoutTest, CanvasWithoutScalerIsTheScreenInPixels) {
  auto& o = engine_->createObject("Plain");
  auto& c = o.addComponent<Canvas>();
  // Set after the canvas was created, so the size read below has to follow the current screen.
  setScreen({800, 1280});
  EXPECT_FLOAT_EQ(c.scaleFactor(), 1.0f);
  EXPECT_FLOAT_EQ(c.size().y, 1280.0f);
  // Hangs from the top edge: its canvas y is 1280 - 100 = 1180, which becomes 0 once y is counted
  // downwards.
  auto& r = rect("Top", o, {{0, 1}, {1, 1}, {0.5f, 1}, {0, 100}, {0, 0}});
  expectRect(r.getComponent<UiRect>()->screenRect(), 0, 0, 800, 100);
}
