// Shapes drawn from their kept pictures look like the same shapes filled
// directly (up to a one-pixel wobble at the edges, two where a turned shape's
// direct fill cuts its curves into chords), each size is pictured
// once and only when it comes back, and the pictures stay within their budget.
#include <cmath>
#include <functional>
#include <vector>

#include "engine/render/painter.h"
#include "render_fixture.h"

using namespace engine;
using render_test::kH;
using render_test::kW;

namespace {

const Color kBack{0.1f, 0.2f, 0.3f, 1};

class ShapeCacheTest : public render_test::RenderFixture {
protected:
  Painter& painter() { return *render_->painter(); }

  std::vector<Color> picture(const std::function<void(Painter&)>& draw) {
    painter().clear(kBack);
    draw(painter());
    std::vector<Color> px(static_cast<size_t>(kW * kH));
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) px[static_cast<size_t>(y * kW + x)] = render_->pixel(x, y);
    return px;
  }

  // Pixels of `got` that no pixel of `want` within `reach` pixels matches.
  static int misplaced(const std::vector<Color>& want, const std::vector<Color>& got, int reach) {
    int bad = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const Color g = got[static_cast<size_t>(y * kW + x)];
        bool found = false;
        for (int dy = -reach; dy <= reach && !found; ++dy)
          for (int dx = -reach; dx <= reach && !found; ++dx) {
            int u = std::clamp(x + dx, 0, kW - 1), v = std::clamp(y + dy, 0, kH - 1);
            found = render_test::near(want[static_cast<size_t>(v * kW + u)], g, 0.03f);
          }
        bad += found ? 0 : 1;
      }
    return bad;
  }

  static int differing(const std::vector<Color>& a, const std::vector<Color>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += render_test::near(a[i], b[i], 0.03f) ? 0 : 1;
    return n;
  }
};

std::shared_ptr<Sprite> shapeSprite(const char* json) { return Sprite::fromJson(json, "shape"); }

// The corners of a w x h box centred on (cx, cy), turned by `degrees`.
std::vector<Vec2> turned(float cx, float cy, float w, float h, float degrees) {
  const float a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
  std::vector<Vec2> q;
  for (Vec2 d : {Vec2{-w / 2, -h / 2}, Vec2{w / 2, -h / 2}, Vec2{w / 2, h / 2}, Vec2{-w / 2, h / 2}})
    q.push_back({cx + d.x * c - d.y * s, cy + d.x * s + d.y * c});
  return q;
}

}  // namespace

TEST_F(ShapeCacheTest, PicturedShapesMatchTheShapesFilledDirectly) {
  auto circle = shapeSprite(R"({"shape": "circle", "size": [2, 2], "color": "#ffcc00"})");
  auto rounded = shapeSprite(R"({"shape": "roundrect", "size": [3, 2], "radius": 0.5, "color": "#33ff66c0"})");
  auto star = shapeSprite(
      R"({"shape": "polygon", "points": [[-1, -1], [0, -0.3], [1, -1], [0.4, 0.2], [0, 1.5], [-0.4, 0.2]], "color": "#ff4080"})");
  auto gradient = shapeSprite(R"({"shape": "gradient", "colors": ["#ff0000", "#0000ff80"]})");
  const Color tint{0.8f, 1, 0.6f, 0.9f};
  const std::vector<Vec2> tilted = turned(160, 90, 120, 80, 27);
  struct Case {
    const char* what;
    int reach;
    std::function<void(Painter&)> draw;
  } cases[] = {
      {"rounded box", 1,
       [](Painter& p) {
         p.fillRoundRect({40.3f, 30.6f, 150.2f, 90.7f}, 17.5f, Color{1, 0, 0, 1});
       }},
      {"see-through circle", 1,
       [](Painter& p) {
         p.fillCircle({161.4f, 88.7f}, 47.3f, Color{0, 0.4f, 1, 0.5f});
       }},
      {"circle sprite", 1,
       [&](Painter& p) {
         p.drawSprite(*circle, {20, 20, 100, 100}, tint);
       }},
      {"rounded sprite, mirrored", 1,
       [&](Painter& p) {
         p.drawSprite(*rounded, {150, 40, 150, 100}, tint, true);
       }},
      {"rounded sprite, turned", 2, [&](Painter& p) { p.drawSpriteQuad(*rounded, tilted.data(), tint); }},
      {"circle sprite, turned", 2, [&](Painter& p) { p.drawSpriteQuad(*circle, turned(100, 90, 90, 60, -40).data()); }},
      {"polygon sprite", 1,
       [&](Painter& p) {
         p.drawSprite(*star, {60, 10, 120, 150});
       }},
      {"polygon sprite, flipped", 1,
       [&](Painter& p) {
         p.drawSprite(*star, {60, 10, 120, 150}, tint, false, true);
       }},
      {"polygon sprite, turned", 1, [&](Painter& p) { p.drawSpriteQuad(*star, turned(170, 95, 100, 140, 63).data()); }},
      {"gradient", 1,
       [&](Painter& p) {
         p.drawSprite(*gradient, {30, 20, 200, 140});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    painter().setShapeCache(false);
    const std::vector<Color> direct = picture(c.draw);
    ASSERT_GT(differing(direct, picture([](Painter&) {})), 500) << "the case draws nothing to compare";
    painter().setShapeCache(true);
    picture(c.draw);  // first sight of the size: filled directly
    const std::vector<Color> pictured = picture(c.draw);
    EXPECT_EQ(misplaced(direct, pictured, c.reach), 0);
    EXPECT_EQ(misplaced(pictured, direct, c.reach), 0);
  }
}

TEST_F(ShapeCacheTest, ASizeIsPicturedOnceWhenItComesBackAndNeverWhenItDoesNot) {
  painter().setShapeCache(true);
  auto circle = shapeSprite(R"({"shape": "circle", "size": [1, 1]})");
  for (int frame = 0; frame < 5; ++frame) {
    painter().clear(kBack);
    painter().drawSprite(*circle, {10, 10, 40, 40});
    painter().drawSprite(*circle, {100.2f, 60.4f, 40, 40}, Color{1, 0, 0, 1});  // same size elsewhere, other colour
  }
  EXPECT_EQ(painter().shapeCacheStats().made, 1u);
  // A circle that grows every frame is filled directly every time.
  for (int frame = 0; frame < 30; ++frame) {
    painter().clear(kBack);
    painter().fillCircle({160, 90}, 10.0f + static_cast<float>(frame), Color::white());
  }
  EXPECT_EQ(painter().shapeCacheStats().made, 1u);
  EXPECT_EQ(painter().shapeCacheStats().pictures, 1u);
  // Plain rectangles are one fill already and are never pictured.
  painter().fillRect({0, 0, 50, 50}, Color::white());
  painter().fillRoundRect({0, 0, 50, 50}, 0, Color::white());
  painter().fillRoundRect({0, 0, 50, 50}, 0, Color::white());
  EXPECT_EQ(painter().shapeCacheStats().made, 1u);
}

TEST_F(ShapeCacheTest, PicturesStayWithinTheBudgetLeastRecentlyDrawnFirst) {
  painter().setShapeCache(true);
  // Big boxes of ever new sizes, each drawn twice in its frame and once more
  // later: far more pixels than the budget holds.
  size_t most = 0;
  for (int i = 0; i < 16; ++i) {
    painter().clear(kBack);
    const float side = 900.0f + 7.0f * static_cast<float>(i);
    painter().fillRoundRect({-300, -300, side, side}, 40, Color::white());
    painter().fillRoundRect({-300, -300, side, side}, 40, Color::white());
    most = std::max(most, painter().shapeCacheStats().bytes);
  }
  EXPECT_GE(painter().shapeCacheStats().made, 16u);
  EXPECT_LE(most, Painter::kShapeCacheBudget);
  EXPECT_GT(most, Painter::kShapeCacheBudget / 2);
  // The newest are kept: drawing the last one again makes nothing new.
  const size_t made = painter().shapeCacheStats().made;
  painter().clear(kBack);
  painter().fillRoundRect({-300, -300, 900.0f + 7 * 15, 900.0f + 7 * 15}, 40, Color::white());
  EXPECT_EQ(painter().shapeCacheStats().made, made);
  // Switching the cache off gives every picture up.
  painter().setShapeCache(false);
  EXPECT_EQ(painter().shapeCacheStats().pictures, 0u);
  EXPECT_EQ(painter().shapeCacheStats().bytes, 0u);
}

TEST_F(ShapeCacheTest, SoftwareTargetsFillShapesDirectlyByDefault) {
  EXPECT_FALSE(painter().shapeCache());
  for (int frame = 0; frame < 3; ++frame) {
    painter().clear(kBack);
    painter().fillCircle({50, 50}, 20, Color::white());
  }
  EXPECT_EQ(painter().shapeCacheStats().made, 0u);
}
