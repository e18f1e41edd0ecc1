// Sprites: the asset files (shapes and images, with clear errors), and how
// each kind fills the screen: shape outlines, gradients, images, tints,
// flips, rotation and mirroring by a negative scale.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/render/painter.h"
#include "render_fixture.h"

using namespace engine;
using render_test::kBackground;

namespace {

class SpriteTest : public render_test::RenderFixture {
protected:
  void SetUp() override {
    RenderFixture::SetUp();
    camera();
  }
  std::shared_ptr<Sprite> parse(const std::string& json) { return Sprite::fromJson(json, "test"); }
};

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

}  // namespace

TEST_F(SpriteTest, ShapeFilesAreReadWithTheirFields) {
  auto s = parse(R"({"shape": "roundrect", "size": [2, 1], "radius": 0.25, "color": "#ff000080", "pivot": [0.5, 0]})");
  EXPECT_EQ(s->kind(), SpriteShape::RoundRect);
  EXPECT_EQ(s->size(), (Vec2{2, 1}));
  EXPECT_EQ(s->pivot(), (Vec2{0.5f, 0}));
  EXPECT_FLOAT_EQ(s->radius(), 0.25f);
  EXPECT_NEAR(s->color().a, 128 / 255.0f, 1e-4);
  auto g = parse(R"({"shape": "gradient", "colors": [[1, 0, 0], "#0000ff"], "horizontal": true})");
  EXPECT_EQ(g->gradientFrom(), kRed);
  EXPECT_EQ(g->gradientTo(), kBlue);
  EXPECT_TRUE(g->horizontal());
  auto p = parse(R"({"shape": "polygon", "points": [[-1, -1], [1, -1], [0, 2]]})");
  EXPECT_EQ(p->points().size(), 3u);
  EXPECT_EQ(p->size(), (Vec2{2, 4}));  // the box around the outline, centred on the pivot
}

TEST_F(SpriteTest, BrokenShapeFilesNameTheProblem) {
  const std::string deep = "{\"size\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {"[1, 2]", "JSON object"},
      {"{\"shape\": \"hexagon\"}", "unknown shape 'hexagon'"},
      {"{\"color\": \"#ffffff\"}", "missing \"shape\""},
      {"{\"shape\": \"rect\", \"size\": [0, 1]}", "size must be above 0"},
      {"{\"shape\": \"rect\", \"colour\": \"#ffffff\"}", "unknown field 'colour'"},
      {"{\"shape\": \"rect\", \"color\": \"#ff00zz\"}", "color: expected"},
      {"{\"shape\": \"rect\", \"color\": [2, 0, 0]}", "from 0 to 1"},
      {"{\"shape\": \"polygon\", \"points\": [[0, 0], [1, 1]]}", "at least three"},
      {"{\"shape\": \"polygon\", \"points\": [[0, 0], [1, 1], [1, 0], [0, 1]]}", "crosses itself"},
      {"{\"shape\": \"gradient\", \"colors\": [\"#ffffff\"]}", "[from, to]"},
      {"{\"shape\": \"rect\", \"points\": [[0, 0], [1, 1], [1, 0]]}", "belong to polygons"},
      {"{\"image\": \"../secret.png\"}", "in the sprites folder"},
      {"{\"shape\": \"rect\", \"pixelsPerUnit\": 0}", "pixelsPerUnit"},
      {"{\"shape\": \"rect\"", "not valid JSON"},
      {deep.c_str(), "nested 100001 levels deep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      parse(c.json);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(SpriteTest, AssetsComeFromTheSpritesFolderAndAreShared) {
  auto a = findSprite(*engine_, "showcase_circle");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->kind(), SpriteShape::Circle);
  EXPECT_EQ(findSprite(*engine_, "showcase_circle"), a);
  auto png = findSprite(*engine_, "showcase_bands");  // a bare PNG: 100 pixels per unit
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->kind(), SpriteShape::Image);
  EXPECT_NEAR(png->size().x, 0.64f, 1e-5);
  auto crate = findSprite(*engine_, "showcase_crate");  // a PNG with its own resolution
  ASSERT_NE(crate, nullptr);
  EXPECT_NEAR(crate->size().x, 64.0f / 40, 1e-5);
  std::string err;
  Log::clear();
  EXPECT_EQ(findSprite(*engine_, "no_such_sprite", &err), nullptr);
  EXPECT_NE(err.find("no_such_sprite"), std::string::npos);
  EXPECT_EQ(findSprite(*engine_, "../content", &err), nullptr);
  EXPECT_NE(err.find("not a sprite name"), std::string::npos);
}

TEST_F(SpriteTest, EachShapeFillsItsOwnOutline) {
  // Four 4x4-unit shapes in a row; each probe is (inside, the box corner).
  struct Case {
    const char* json;
    float x;
    bool cornerFilled;
  } cases[] = {
      {R"({"shape": "rect", "size": [4, 4], "color": "#ff0000"})", -6, true},
      {R"({"shape": "roundrect", "size": [4, 4], "radius": 1.5, "color": "#ff0000"})", -2, false},
      {R"({"shape": "circle", "size": [4, 4], "color": "#ff0000"})", 2, false},
      {R"({"shape": "polygon", "points": [[-2, -2], [2, -2], [2, 2]], "color": "#ff0000"})", 6, false},
  };
  for (const auto& c : cases) sprite("s", parse(c.json), {c.x, 0, 0});
  frame();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_PIXEL(px(c.x + 0.5f), py(-0.5f), kRed);
    // The top-left corner of the box (just inside it).
    EXPECT_PIXEL(px(c.x - 1.9f), py(1.9f), c.cornerFilled ? kRed : kBackground);
    EXPECT_PIXEL(px(c.x), py(2.3f), kBackground);  // above the box
  }
  // The polygon keeps its bottom-right half only.
  EXPECT_PIXEL(px(6 + 1.5f), py(-1.5f), kRed);
  EXPECT_PIXEL(px(6 - 1.5f), py(1.5f), kBackground);
}

TEST_F(SpriteTest, GradientsRunTopToBottomOrLeftToRight) {
  sprite("v", parse(R"({"shape": "gradient", "size": [4, 4], "colors": ["#ff0000", "#0000ff"]})"), {-4, 0, 0});
  sprite("h", parse(R"({"shape": "gradient", "size": [4, 4], "colors": ["#ff0000", "#0000ff"], "horizontal": true})"),
         {4, 0, 0});
  frame();
  EXPECT_GT(render_->pixel(px(-4), py(1.8f)).r, 0.85f);
  EXPECT_GT(render_->pixel(px(-4), py(-1.8f)).b, 0.85f);
  EXPECT_GT(render_->pixel(px(2.2f), py(0)).r, 0.85f);
  EXPECT_GT(render_->pixel(px(5.8f), py(0)).b, 0.85f);
}

TEST_F(SpriteTest, FlipsAndNegativeScalesMirrorAboutThePivot) {
  // A horizontal gradient (red on the left) with its pivot on its left edge,
  // so a mirrored copy lies to the left of the object.
  auto g = parse(R"({"shape": "gradient", "size": [4, 2], "colors": ["#ff0000", "#0000ff"], "horizontal": true, "pivot": [0, 0.5]})");
  sprite("plain", g, {0, 3, 0});
  sprite("flipped", g, {0, 0, 0}).flipX = true;
  auto& scaled = sprite("scaled", g, {0, -3, 0});
  scaled.transform().setLocalScale({-1, 1, 1});
  frame();
  EXPECT_GT(render_->pixel(px(0.2f), py(3)).r, 0.85f);
  EXPECT_GT(render_->pixel(px(3.8f), py(3)).b, 0.85f);
  EXPECT_PIXEL(px(-1), py(3), kBackground);
  for (float y : {0.0f, -3.0f}) {
    SCOPED_TRACE(y);
    EXPECT_GT(render_->pixel(px(-0.2f), py(y)).r, 0.85f);
    EXPECT_GT(render_->pixel(px(-3.8f), py(y)).b, 0.85f);
    EXPECT_PIXEL(px(1), py(y), kBackground);
  }
}

TEST_F(SpriteTest, TintsMultiplyAndRotationTurnsTheShape) {
  auto& r = square("tinted", {-4, 0, 0}, Color{0, 1, 0, 0.5f}, 3);
  auto& turned = square("turned", {4, 0, 0}, kRed, 3);
  turned.transform().setEulerAngles({0, 0, 45});
  frame();
  // Half-transparent green over the background.
  Color c = render_->pixel(px(-4), py(0));
  EXPECT_NEAR(c.g, 0.5f + 0.1f * 0.5f, 0.03);
  EXPECT_NEAR(c.r, 0.05f, 0.03);
  // A diamond: the axis-aligned corner is empty, the tip along x is filled.
  EXPECT_PIXEL(px(4 + 1.3f), py(1.3f), kBackground);
  EXPECT_PIXEL(px(4 + 1.9f), py(0), kRed);
  r.setEnabled(false);
  frame();
  EXPECT_PIXEL(px(-4), py(0), kBackground);
}

TEST_F(SpriteTest, ImagesShowTheirPixelsStretchedOverTheSprite) {
  // The bands picture: four vertical bands, red, yellow, green, blue.
  auto bands = findSprite(*engine_, "showcase_bands");
  ASSERT_NE(bands, nullptr);
  auto& r = sprite("bands", bands, {0, 0, 0});
  r.transform().setLocalScale({12.5f, 12.5f, 1});  // 8 x 4 units
  frame();
  const Color expected[4] = {{220 / 255.f, 60 / 255.f, 60 / 255.f, 1},
                             {240 / 255.f, 200 / 255.f, 40 / 255.f, 1},
                             {60 / 255.f, 180 / 255.f, 90 / 255.f, 1},
                             {60 / 255.f, 110 / 255.f, 220 / 255.f, 1}};
  for (int i = 0; i < 4; ++i) EXPECT_PIXEL(px(-3 + 2 * i), py(0), expected[i]);
}

TEST_F(SpriteTest, VectorShapesBecomePicturesForTiling) {
  auto s = parse(R"({"shape": "circle", "size": [1, 1], "color": "#00ff00", "pixelsPerUnit": 20})");
  SDL_Surface* surf = s->surface();
  ASSERT_NE(surf, nullptr);
  EXPECT_EQ(surf->w, 20);
  EXPECT_EQ(surf->h, 20);
  auto at = [&](int x, int y) {
    uint32_t v = static_cast<uint32_t*>(surf->pixels)[y * surf->pitch / 4 + x];
    uint8_t r, g, b, a;
    SDL_GetRGBA(v, surf->format, &r, &g, &b, &a);
    return std::array<int, 4>{r, g, b, a};
  };
  EXPECT_EQ(at(10, 10)[1], 255);
  EXPECT_EQ(at(10, 10)[3], 255);
  EXPECT_EQ(at(0, 0)[3], 0);  // outside the circle stays transparent
}

TEST_F(SpriteTest, TextIsDrawnInItsColourAndAlignedInItsBox) {
  frame();
  Painter& p = *render_->painter();
  TextStyle style;
  style.size = 20;
  style.color = Color{0, 1, 0, 1};
  style.align = {1, 0};  // top right
  Vec2 size = p.drawText("Hi", {0, 0, 320, 40}, style);
  EXPECT_GT(size.x, 10);
  EXPECT_LT(size.x, 60);
  int leftLit = 0, rightLit = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 320; ++x) {
      Color c = render_->pixel(x, y);
      bool lit = c.g > 0.8f && c.r < 0.3f;
      (x < 160 ? leftLit : rightLit) += lit ? 1 : 0;
    }
  EXPECT_EQ(leftLit, 0);
  EXPECT_GT(rightLit, 20);
  // Wrapping breaks at spaces to fit the width; a long word stays whole.
  auto lines = p.wrapText("one two three four", 20, p.measureText("three four", 20).x + 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"one two", "three four"}));
  EXPECT_EQ(p.wrapText("unbreakable", 20, 5).size(), 1u);
  EXPECT_EQ(p.wrapText("a\nb", 20, 300).size(), 2u);
}

// A smoothed picture samples the clear pixels beside its edges, so those must
// carry the picture's own colours, not black; what is seen must not change.
TEST(SpriteBleed, ClearPixelsBesideVisibleOnesTakeTheirColourAndStayClear) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, 0x00000000);
  auto at = [&](int x, int y) -> uint32_t& {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
  };
  at(0, 1) = 0xff204060;  // visible, left middle
  at(1, 1) = 0x80a0c0e0;  // half seen
  bleedIntoClear(s, 1);
  EXPECT_EQ(at(0, 1), 0xff204060u);
  EXPECT_EQ(at(1, 1), 0x80a0c0e0u);
  // Touching both visible pixels: their mean, alpha 0.
  EXPECT_EQ(at(0, 0), 0x006080a0u);
  EXPECT_EQ(at(1, 2), 0x006080a0u);
  // Touching only the half-seen one.
  EXPECT_EQ(at(2, 1), 0x00a0c0e0u);
  // Out of reach after one round.
  EXPECT_EQ(at(3, 1), 0x00000000u);
  bleedIntoClear(s, 3);
  EXPECT_EQ(at(4, 1) >> 24, 0u);
  EXPECT_NE(at(4, 1), 0u);
  SDL_FreeSurface(s);
}
