// Materials: the asset file, shared instances, the main texture offset under
// its property name, and scrolling: the picture repeats `tiling` times over a
// quad and shifts by the offset, wrapping in both directions.
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/motion.h"
#include "render_fixture.h"

using namespace engine;

namespace {

class MaterialTest : public render_test::RenderFixture {
protected:
  void SetUp() override {
    RenderFixture::SetUp();
    camera();
  }
  // A quad 16 units wide and 4 high showing the bands picture once across.
  QuadRenderer& quad(const std::string& name, float y, std::shared_ptr<Material> m) {
    auto& o = engine_->createObject(name);
    o.transform().setPosition({0, y, 0});
    auto& q = o.addComponent<QuadRenderer>();
    q.size = {16, 4};
    q.setSharedMaterial(std::move(m));
    return q;
  }
  // Which of the four bands (0 red, 1 yellow, 2 green, 3 blue) a pixel shows.
  int band(int x, int y) {
    const Color bands[4] = {{220 / 255.f, 60 / 255.f, 60 / 255.f, 1},
                            {240 / 255.f, 200 / 255.f, 40 / 255.f, 1},
                            {60 / 255.f, 180 / 255.f, 90 / 255.f, 1},
                            {60 / 255.f, 110 / 255.f, 220 / 255.f, 1}};
    Color c = render_->pixel(x, y);
    for (int i = 0; i < 4; ++i)
      if (render_test::near(c, bands[i], 0.05f)) return i;
    return -1;
  }
  std::shared_ptr<Material> bandsMaterial() {
    auto m = std::make_shared<Material>();
    m->name = "bands";
    m->texture = findSprite(*engine_, "showcase_bands");
    return m;
  }
};

}  // namespace

TEST_F(MaterialTest, TheAssetNamesItsTextureTilingAndOffset) {
  auto m = findMaterial(*engine_, "showcase_scroll");
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->texture, nullptr);
  EXPECT_EQ(m->texture->name(), "showcase_bands");
  EXPECT_EQ(m->mainTextureScale, (Vec2{4, 1}));
  EXPECT_EQ(findMaterial(*engine_, "showcase_scroll"), m);  // one shared instance
  m->setTextureOffset("_MainTex", {0.25f, 0.5f});
  EXPECT_EQ(m->mainTextureOffset, (Vec2{0.25f, 0.5f}));
  EXPECT_EQ(m->getTextureOffset("_MainTex"), (Vec2{0.25f, 0.5f}));
  m->setTextureOffset("_DetailTex", {1, 1});
  EXPECT_EQ(m->getTextureOffset("_DetailTex"), (Vec2{1, 1}));
  EXPECT_EQ(m->mainTextureOffset, (Vec2{0.25f, 0.5f}));
}

TEST_F(MaterialTest, BrokenFilesAreRefusedWithAReason) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {"{}", "missing \"texture\""},
      {R"({"texture": "nope"})", "nope"},
      {R"({"texture": "showcase_bands", "tiling": [1]})", "tiling"},
      {R"({"texture": "showcase_bands", "scroll": 1})", "unknown field 'scroll'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      Material::fromJson(*engine_, c.json, "m");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// A missing or unsafe name gives no material; the reason is logged and handed back.
TEST_F(MaterialTest, LookupOfAMissingMaterialLogsWhy) {
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"no_such_material", "unknown material 'no_such_material'"},
      {"../showcase_scroll", "'../showcase_scroll' is not a material name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log::clear();
    std::string err;
    EXPECT_EQ(findMaterial(*engine_, c.name, &err), nullptr);
    EXPECT_EQ(err, c.message);
    EXPECT_TRUE(Log::contains(c.message));
    EXPECT_EQ(findMaterial(*engine_, c.name), nullptr) << "no error text asked for";
  }
}

TEST_F(MaterialTest, TheOffsetScrollsThePictureAndWraps) {
  auto m = bandsMaterial();
  quad("q", 0, m);
  // Probes at the middle of each quarter of the quad: x = -6, -2, 2, 6.
  struct Case {
    Vec2 offset;
    int first;  // band shown in the first quarter
  } cases[] = {{{0, 0}, 0}, {{0.25f, 0}, 1}, {{0.5f, 0}, 2}, {{1.75f, 0}, 3}, {{-0.25f, 0}, 3}, {{3.0f, 0.5f}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset.x);
    m->mainTextureOffset = c.offset;
    frame();
    for (int q = 0; q < 4; ++q) EXPECT_EQ(band(px(-6 + 4 * q), py(0)), (c.first + q) % 4) << "quarter " << q;
  }
}

TEST_F(MaterialTest, TilingRepeatsThePicture) {
  auto m = bandsMaterial();
  m->mainTextureScale = {2, 1};
  quad("q", 0, m);
  frame();
  // Each band is now 2 units wide and the sequence appears twice.
  const int expected[] = {0, 1, 2, 3, 0, 1, 2, 3};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(band(px(-7 + 2 * i), py(0)), expected[i]) << i;
}

TEST_F(MaterialTest, EveryRendererSharingTheMaterialScrollsTogether) {
  auto m = bandsMaterial();
  quad("top", 3, m);
  auto& bottom = quad("bottom", -3, m);
  auto& scroll = bottom.object().addComponent<TextureScroll>();
  scroll.speed = {0.25f * 60, 0};  // a quarter of the picture per 1/60 s frame
  frame();
  EXPECT_NEAR(m->mainTextureOffset.x, 0.25f, 1e-4);
  EXPECT_EQ(band(px(-6), py(3)), 1);
  EXPECT_EQ(band(px(-6), py(-3)), 1);
  frame();
  frame();
  frame();
  EXPECT_NEAR(m->mainTextureOffset.x, 0.0f, 1e-4);  // wrapped after a whole picture
  EXPECT_EQ(band(px(-6), py(3)), 0);
}

TEST_F(MaterialTest, AQuadWithoutAMaterialIsItsColour) {
  auto& o = engine_->createObject("plain");
  auto& q = o.addComponent<QuadRenderer>();
  q.size = {4, 4};
  q.color = Color{0, 1, 0, 1};
  frame();
  EXPECT_PIXEL(px(1.5f), py(1.5f), (Color{0, 1, 0, 1}));
  EXPECT_PIXEL(px(2.5f), py(0), render_test::kBackground);
}
