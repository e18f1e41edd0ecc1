// The Showcase scene drawn offscreen at 1280x720: every kind of drawable is
// on screen, the sorting order holds, the title text is drawn and the
// scrolled material moves. (A world unit is 72 pixels; the origin is at the
// centre of the picture.)
#include <cstdlib>
#include <filesystem>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/input/input.h"
#include "engine/render/material.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "render_fixture.h"

using namespace engine;

namespace {

class ShowcaseTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine_ = std::make_unique<Engine>(render_test::projectContent());
    render_ = Render::of(*engine_);
    render_->useOffscreen(1280, 720);
    ASSERT_TRUE(engine_->loadSceneFile(engine_->contentDir() / "scenes" / "Showcase.json"));
    engine_->runFrames(20);
    // For looking at it: SHOWCASE_PICTURE=/tmp/showcase.png
    if (const char* f = std::getenv("SHOWCASE_PICTURE")) saveScreenshot(*engine_, f);
  }
  static int px(float x) { return static_cast<int>(std::lround(640 + x * 72)); }
  static int py(float y) { return static_cast<int>(std::lround(360 - y * 72)); }
  Color at(float x, float y) { return render_->pixel(px(x), py(y)); }
  static Color hex(uint32_t v) { return {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f, 1}; }
  bool isBackground(Color c) { return render_test::near(c, hex(0x1d2b3a), 0.02f); }
  // Pixels in a screen rectangle that are not the background.
  int painted(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += isBackground(render_->pixel(x, y)) ? 0 : 1;
    return n;
  }
  std::unique_ptr<Engine> engine_;
  Render* render_ = nullptr;
};

}  // namespace

TEST_F(ShowcaseTest, EverySpriteKindIsOnScreen) {
  struct Case {
    const char* what;
    float x, y;
    uint32_t colour;
  } cases[] = {
      {"rect", -7.4f, 2.3f, 0xe04848},  {"roundrect", -5.1f, 2.3f, 0x48a0e0}, {"circle", -2.8f, 2.3f, 0xf0c030},
      {"star", -0.5f, 2.3f, 0x60c060},  {"crate edge", 4.1f - 0.72f, 2.3f, 0x5c361a},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Color got = at(c.x, c.y);
    EXPECT_TRUE(render_test::near(got, hex(c.colour), 0.05f)) << render_test::str(got);
  }
  // Round corners and the circle leave their box corners empty.
  EXPECT_TRUE(isBackground(at(-5.1f - 0.97f, 2.3f + 0.67f)));
  EXPECT_TRUE(isBackground(at(-2.8f - 0.75f, 2.3f + 0.75f)));
  // The gradient runs from pink at the top to violet at the bottom.
  EXPECT_GT(at(1.8f, 3.0f).r, 0.85f);
  EXPECT_LT(at(1.8f, 1.6f).r, 0.35f);
}

TEST_F(ShowcaseTest, LayersAndOrdersDecideTheOverlaps) {
  // Where all three squares overlap the Foreground one is on top although
  // it has the lowest order and lies farthest from the camera.
  EXPECT_TRUE(render_test::near(at(-5.9f, -0.4f), hex(0xe04040), 0.03f)) << render_test::str(at(-5.9f, -0.4f));
  // Where only the two Character squares overlap, the higher order wins.
  EXPECT_TRUE(render_test::near(at(-6.4f, 0.05f), hex(0x40c060), 0.03f)) << render_test::str(at(-6.4f, 0.05f));
  EXPECT_TRUE(render_test::near(at(-6.8f, 0.5f), hex(0x3060e0), 0.03f));
}

TEST_F(ShowcaseTest, TheTitleTextIsDrawn) {
  // The title sits in a 600x60 box centred at the top.
  int lit = 0;
  for (int y = 10; y < 70; ++y)
    for (int x = 340; x < 940; ++x) {
      Color c = render_->pixel(x, y);
      lit += (c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) ? 1 : 0;
    }
  EXPECT_GT(lit, 300);
  // Glyphs, not a filled box: most of the box is still the background.
  EXPECT_LT(lit, 600 * 60 / 3);
  engine_->find("Canvas/Title")->setActive(false);
  engine_->runFrames(1);
  EXPECT_EQ(painted(340, 10, 940, 70), 0);
}

TEST_F(ShowcaseTest, TheBandMaterialScrolls) {
  auto m = findMaterial(*engine_, "showcase_scroll");
  ASSERT_NE(m, nullptr);
  // The scroller moves it a quarter picture per second.
  EXPECT_NEAR(m->mainTextureOffset.x, 0.25f * 20 / 60, 1e-3);
  const int row = py(-4.35f);
  auto readRow = [&] {
    std::vector<Color> out;
    for (int x = 0; x < 1280; ++x) out.push_back(render_->pixel(x, row));
    return out;
  };
  m->mainTextureOffset = {0, 0};
  render_->drawNow();
  auto before = readRow();
  m->mainTextureOffset = {0.1f, 0};
  render_->drawNow();
  auto after = readRow();
  // One picture spans a quarter of the 17.8-unit band: 0.1 of it is 0.445 units.
  const int shift = static_cast<int>(std::lround(0.445f * 72));
  int same = 0, differ = 0;
  for (int x = 40; x + shift < 1240; ++x) {
    same += render_test::near(after[x], before[x + shift], 0.02f) ? 1 : 0;
    differ += render_test::near(after[x], before[x], 0.02f) ? 0 : 1;
  }
  EXPECT_GT(same, 1150);
  EXPECT_GT(differ, 100);
}

TEST_F(ShowcaseTest, TheAnimatedDrawablesAreOnScreen) {
  // The hero skeleton, the mirrored soldier, the fountain, the comet's trail
  // and the line each paint their part of the screen.
  EXPECT_GT(painted(px(-7.0f), py(-1.6f), px(-5.4f), py(-3.5f)), 1500) << "hero";
  EXPECT_GT(painted(px(-4.1f), py(-1.6f), px(-2.5f), py(-3.5f)), 1500) << "soldier";
  EXPECT_GT(painted(px(0.7f), py(0.5f), px(1.7f), py(-3.4f)), 400) << "fountain";
  EXPECT_GT(painted(px(5.3f), py(0.6f), px(7.9f), py(-2.0f)), 800) << "trail";
  EXPECT_GT(painted(px(-3.9f), py(0.0f), px(-0.3f), py(-1.2f)), 1500) << "line";
  // The mirrored arrow shows its orange end on the left.
  EXPECT_GT(at(1.2f - 0.7f, -1.1f).b, 0.0f);
  EXPECT_LT(at(1.2f - 0.7f, -1.1f).b, 0.35f);
  EXPECT_GT(at(1.2f + 0.7f, -1.1f).b, 0.85f);
}

// The widgets: a press through the input subsystem draws the button in its
// pressed colour (the sprite's colour times the button's), a click plays the
// click sound, the disabled button stays in its colour and stays silent, and
// the HUD shows its hearts, lives text and energy bar.
TEST_F(ShowcaseTest, PressedButtonChangesColourAndClicks) {
  auto mul = [](Color a, Color b) { return Color{a.r * b.r, a.g * b.g, a.b * b.b, 1}; };
  const Color sprite = hex(0x48a0e0);
  auto* input = engine_->subsystem<Input>();
  auto* audio = engine_->subsystem<Audio>();
  ASSERT_NE(input, nullptr);
  ASSERT_NE(audio, nullptr);
  auto spot = [&](const char* path) {
    Object* o = engine_->find(path);
    EXPECT_NE(o, nullptr) << path;
    Rect r = o ? o->getComponent<UiRect>()->screenRect() : Rect{};
    return Vec2{r.x + 16, r.y + r.h / 2};  // clear of the centred label
  };
  const Vec2 press = spot("Canvas/Panel/PressButton");
  auto colourAt = [&](Vec2 p) { return render_->pixel(int(p.x), int(p.y)); };

  EXPECT_TRUE(render_test::near(colourAt(press), mul(sprite, hex(0x3a8ee6)), 0.03f)) << render_test::str(colourAt(press));
  input->pressPointer(press);
  engine_->runFrames(1);
  EXPECT_TRUE(render_test::near(colourAt(press), mul(sprite, hex(0x1c4f85)), 0.03f)) << render_test::str(colourAt(press));
  EXPECT_EQ(audio->playCount("click"), 0);
  input->releasePointer();
  engine_->runFrames(1);
  EXPECT_TRUE(render_test::near(colourAt(press), mul(sprite, hex(0x3a8ee6)), 0.03f));
  EXPECT_EQ(audio->playCount("click"), 1);

  const Vec2 disabled = spot("Canvas/Panel/DisabledButton");
  const Color off = mul(sprite, hex(0x6b7785));
  EXPECT_TRUE(render_test::near(colourAt(disabled), off, 0.03f)) << render_test::str(colourAt(disabled));
  input->pressPointer(disabled);
  engine_->runFrames(1);
  EXPECT_TRUE(render_test::near(colourAt(disabled), off, 0.03f));
  EXPECT_TRUE(input->pointerClaimed(0));  // taken by the UI all the same
  input->releasePointer();
  engine_->runFrames(1);
  EXPECT_EQ(audio->playCount("click"), 1);
}

TEST_F(ShowcaseTest, TheHudShowsHeartsLivesAndEnergy) {
  Rect heart = engine_->find("Canvas/Hud/Heart1")->getComponent<UiRect>()->screenRect();
  EXPECT_TRUE(render_test::near(render_->pixel(int(heart.x + heart.w / 2), int(heart.y + heart.h / 2)), hex(0xe03030), 0.03f));
  Rect bar = engine_->find("Canvas/Hud/Energy")->getComponent<UiRect>()->screenRect();
  EXPECT_TRUE(render_test::near(render_->pixel(int(bar.x + 5), int(bar.y + bar.h / 2)), hex(0x30c040), 0.03f));
  auto* energy = engine_->find("Canvas/Hud/Energy")->getComponent<Image>();
  energy->setSize({60, 30.9f});
  energy->setColor(Color::red());
  engine_->runFrames(1);
  EXPECT_TRUE(render_test::near(render_->pixel(int(bar.x + 5), int(bar.y + bar.h / 2)), Color::red(), 0.03f));
  EXPECT_FALSE(render_test::near(render_->pixel(int(bar.x + 100), int(bar.y + bar.h / 2)), Color::red(), 0.2f));
  Rect lives = engine_->find("Canvas/Hud/Lives")->getComponent<UiRect>()->screenRect();
  int white = 0;
  for (int y = int(lives.y); y < int(lives.y + lives.h); ++y)
    for (int x = int(lives.x); x < int(lives.x + lives.w); ++x) {
      Color c = render_->pixel(x, y);
      white += (c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) ? 1 : 0;
    }
  EXPECT_GT(white, 80);
  // The background music loops from the start.
  auto* music = engine_->find("Music")->getComponent<AudioSource>();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(engine_->subsystem<Audio>()->playCount("music"), 1);
}
