// UI drawn into the drawing subsystem's offscreen picture: texts produce
// pixels where their alignment puts them, in their colour and alpha; images
// show their colour, size and sprite; a held button is drawn in its pressed colour.
#include <gtest/gtest.h>

#include "engine/render/render.h"
#include "engine/render/sprite.h"
#include "ui_fixture.h"

using namespace engine;
using ui_test::RectPlacement;

namespace {

// Draws small UI scenes into an offscreen target and checks them by reading pixels back. Each test
// builds a canvas and widgets with the fixture's helpers, runs a frame with draw(), then samples
// single pixels or lets lit() gather a rectangle's bright pixels into a Lit. The extremes in Lit
// start inverted so that the first pixel found sets them, and its means give -1 when none was
// found. Some tests build a new engine per case; engine_, ui_ and render_ then have to be replaced
// together before any widget is created.
struct Lit {
  int count = 0;
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  float sumX = 0, sumY = 0;
  float brightest = 0;
  float meanX() const { return count ? sumX / count : -1; }
  float meanY() const { return count ? sumY / count : -1; }
};

}  // namespace

class UiDrawingTest : public ui_test::UiFixture {
protected:
  // The base SetUp goes first because it creates engine_ and ui_. A failed ASSERT here makes
  // GoogleTest skip the test body, so the tests can use render_ without checking it.
  void SetUp() override {
    UiFixture::SetUp();
    ui_->clearScreenSize();  // the UI takes the screen size from the drawing target
    render_ = engine_->subsystem<Render>();
    ASSERT_NE(render_, nullptr);
    render_->useOffscreen(1280, 720);
    ASSERT_TRUE(render_->hasTarget());
  }

  // Changes to widgets show in the pixels after this, so a test has to call it between changing
  // something and reading the picture.
  void draw() { engine_->runFrames(1); }

  // Pixels brighter than `threshold` (by their largest channel) inside `area`.
  Lit lit(const Rect& area, float threshold = 0.25f) const {
    Lit l;
    // Bounds are cut to whole pixels, with the right and bottom ends left out: y 20 with height
    // 30.9 covers rows 20 to 49.
    for (int y = int(area.y); y < int(area.y + area.h); ++y)
      for (int x = int(area.x); x < int(area.x + area.w); ++x) {
        Color c = render_->pixel(x, y);
        // Pure red scores 1 this way, where an average of the channels would give a third, so
        // coloured and white text can share a threshold.
        float v = std::max({c.r, c.g, c.b});
        // Taken before the threshold test, so it is filled in even when no pixel counts as lit.
        l.brightest = std::max(l.brightest, v);
        if (v < threshold) continue;
        ++l.count;
        l.minX = std::min(l.minX, float(x));
        l.maxX = std::max(l.maxX, float(x));
        l.minY = std::min(l.minY, float(y));
        l.maxY = std::max(l.maxY, float(y));
        l.sumX += x;
        l.sumY += y;
      }
    return l;
  }

  // Returns the component itself, so a test can still set its colour or outline before the first
  // draw.
  Text& text(Object& parent, const std::string& s, const RectPlacement& r, TextAlign a, int size = 40) {
    auto& t = rect("Text", parent, r).addComponent<Text>();
    t.text = s;
    t.fontSize = size;
    t.alignment = a;
    return t;
  }

  Render* render_ = nullptr;
};

TEST_F(UiDrawingTest, TextIsDrawnInsideItsRectangle) {
  auto& cv = canvas(0);
  // 400x120 canvas units with the top-left corner at (100, 100) px.
  auto& t = text(cv, "Lives x 0", {{0, 1}, {0, 1}, {0, 1}, {400, 120}, {100, -100}}, TextAlign::UpperLeft);
  draw();
  Rect box = t.rect()->screenRect();
  Lit inside = lit(box);
  EXPECT_GT(inside.count, 150);
  EXPECT_GE(inside.minX, box.x);
  EXPECT_LT(inside.minX, box.x + 20);  // upper left: starts at the left edge
  EXPECT_LT(inside.minY, box.y + 25);
  // The target has the canvas's reference size, so one canvas unit is one pixel and the scale
  // passed is 1.
  Vec2 measured = t.measure(*render_->painter(), box.w, 1.0f);
  EXPECT_GT(measured.x, 100);
  EXPECT_LE(inside.maxX - inside.minX, measured.x + 1);
  // Nothing drawn anywhere else.
  EXPECT_EQ(lit({0, 0, 1280, 99}).count, 0);
  // The box ends at y = 220, so this covers rows 221 to 719.
  EXPECT_EQ(lit({0, box.y + box.h + 1, 1280, 720 - (box.y + box.h + 1)}).count, 0);
  std::string dumped;
  EXPECT_TRUE(t.debugText(dumped));
  EXPECT_EQ(dumped, "Lives x 0");
}

TEST_F(UiDrawingTest, AlignmentPlacesTheTextInItsBox) {
  struct Case {
    TextAlign align;
    float fx, fy;  // the box's side the text keeps to: 0 left/top, 0.5 centre, 1 right/bottom
  };
  const Case cases[] = {
      {TextAlign::UpperLeft, 0, 0},   {TextAlign::MiddleCenter, 0.5f, 0.5f}, {TextAlign::LowerRight, 1, 1},
      {TextAlign::UpperRight, 1, 0},  {TextAlign::LowerLeft, 0, 1},         {TextAlign::MiddleRight, 1, 0.5f},
      {TextAlign::UpperCenter, 0.5f, 0},
  };
  // Where the ink's centre sits, as a fraction of the box.
  auto expectSide = [](float got, float side) {
    // The ink's centre cannot reach 0 or 1, because the text has a width of its own: ink 120 wide,
    // flush left in the 800 wide box, centres at 60 / 800 = 0.075.
    if (side == 0) EXPECT_LT(got, 0.2f);
    else if (side == 1) EXPECT_GT(got, 0.8f);
    else EXPECT_NEAR(got, 0.5f, 0.06f);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    // A fresh engine keeps the previous case's text out of the same box. The assignment destroys
    // the old engine, so ui_ and render_ are stale until fetched again. No screen size is set on
    // the new Ui, so there is none to clear.
    engine_ = std::make_unique<Engine>(ui_test::headless());
    ui_ = engine_->subsystem<Ui>();
    render_ = engine_->subsystem<Render>();
    render_->useOffscreen(1280, 720);
    auto& cv = canvas(0);
    auto& t = text(cv, "0000", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {800, 400}, {0, 0}}, c.align, 48);
    draw();
    Rect box = t.rect()->screenRect();
    Lit l = lit(box);
    // Without this an empty picture could pass: the box starts at x = 240, so a mean of -1 gives
    // (-1 - 240) / 800 = -0.3, which is below the 0.2 limit for the left side.
    ASSERT_GT(l.count, 50);
    expectSide((l.meanX() - box.x) / box.w, c.fx);
    expectSide((l.meanY() - box.y) / box.h, c.fy);
  }
}

TEST_F(UiDrawingTest, TextColourAndAlphaAreDrawn) {
  auto& cv = canvas(0);
  auto& red = text(cv, "HIT", {{0, 1}, {0, 1}, {0, 1}, {300, 100}, {0, 0}}, TextAlign::UpperLeft, 60);
  red.color = Color{1, 0, 0, 1};
  // Anchored to the bottom left corner, well away from the red text at the top, so neither box
  // picks up the other's pixels.
  auto& faint = text(cv, "HIT", {{0, 0}, {0, 0}, {0, 0}, {300, 100}, {0, 0}}, TextAlign::UpperLeft, 60);
  faint.color = Color{1, 1, 1, 0.5f};
  draw();
  Rect rb = red.rect()->screenRect();
  Lit l = lit(rb);
  ASSERT_GT(l.count, 100);
  Color c = render_->pixel(int(l.meanX()), int(l.meanY()));
  bool found = false;
  // Looks for a pixel in the solid part of a letter, since the mean position can fall in a gap.
  // Both loops stop at the first hit, which leaves its colour in c for the checks below.
  for (int y = int(rb.y); y < int(rb.y + rb.h) && !found; ++y)
    for (int x = int(rb.x); x < int(rb.x + rb.w) && !found; ++x) {
      c = render_->pixel(x, y);
      found = c.r > 0.9f;
    }
  ASSERT_TRUE(found);
  EXPECT_LT(c.g, 0.1f);
  EXPECT_LT(c.b, 0.1f);
  // Half-transparent white over black is mid grey at most.
  Lit f = lit(faint.rect()->screenRect(), 0.1f);
  ASSERT_GT(f.count, 100);
  // White at alpha 0.5 over black gives 1 x 0.5 + 0 x 0.5 = 0.5. As a maximum, brightest is not
  // pulled down by fainter letter edges.
  EXPECT_NEAR(f.brightest, 0.5f, 0.06f);
}

TEST_F(UiDrawingTest, ChangedTextIsRedrawn) {
  auto& cv = canvas(0);
  auto& t = text(cv, "1", {{0, 1}, {0, 1}, {0, 1}, {600, 100}, {0, 0}}, TextAlign::UpperLeft, 60);
  draw();
  Lit one = lit(t.rect()->screenRect());
  t.setText("1000000");
  draw();
  Lit many = lit(t.rect()->screenRect());
  // Both texts start at the left edge, so six more digits must push the right end outwards.
  EXPECT_GT(many.maxX, one.maxX + 100);
  // An empty text must also remove the digits drawn in the frame before.
  t.setText("");
  draw();
  EXPECT_EQ(lit(t.rect()->screenRect()).count, 0);
}

TEST_F(UiDrawingTest, EnergyBarFollowsItsColourAndSize) {
  auto& cv = canvas(0);
  auto& bar = image("Energy", cv, {{0, 1}, {0, 1}, {0, 1}, {265, 30.9f}, {20, -20}}, Color{0, 1, 0, 1});
  draw();
  // The bar spans x from 20 to 285, so 30 and 280 lie just inside its two ends.
  EXPECT_GT(render_->pixel(30, 30).g, 0.9f);
  EXPECT_GT(render_->pixel(280, 30).g, 0.9f);
  // The pivot is on the left edge, so only the right end moves, from 285 to 70.
  bar.setSize({50, 30.9f});
  bar.setColor(Color{1, 0, 0, 1});
  draw();
  Color inside = render_->pixel(30, 30);
  EXPECT_GT(inside.r, 0.9f);
  EXPECT_LT(inside.g, 0.1f);
  EXPECT_LT(render_->pixel(80, 30).r, 0.1f);  // past the shrunk end
}

TEST_F(UiDrawingTest, ImageShowsItsSpriteAndSwapsIt) {
  auto& cv = canvas(0);
  auto& heart = image("Heart1", cv, {{0, 1}, {0, 1}, {0, 1}, {100, 100}, {0, 0}});
  Asset<Sprite> full{"full", Sprite::shape(SpriteShape::Circle, {1, 1}, Color{1, 0, 0, 1})};
  Asset<Sprite> empty{"empty", Sprite::shape(SpriteShape::Circle, {1, 1}, Color{0.3f, 0.3f, 0.3f, 1})};
  heart.setSprite(full);
  draw();
  EXPECT_GT(render_->pixel(50, 50).r, 0.9f);
  // This point is about 66 pixels from the centre, beyond the 50 pixel radius of a circle that
  // fits the box.
  EXPECT_LT(render_->pixel(3, 3).r, 0.1f);  // the circle leaves the corner empty
  heart.setSprite(empty);
  draw();
  EXPECT_NEAR(render_->pixel(50, 50).r, 0.3f, 0.05f);
  EXPECT_EQ(heart.spriteName(), "empty");
}

// White letters over a white backdrop: without a rim they vanish, with a
// dark rim they read, the rim hugging the letters; a fading text takes its
// rim with it.
TEST_F(UiDrawingTest, AnOutlinedTextReadsOverAWhiteBackdrop) {
  auto& cv = canvas(0);
  // Anchors at opposite corners with no added size stretch the image over the whole canvas. It
  // comes before the texts, which have to be drawn over it.
  image("Backdrop", cv, {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}});
  auto& plain = text(cv, "HOLD ON", {{0, 1}, {0, 1}, {0, 1}, {400, 100}, {100, -100}}, TextAlign::MiddleCenter);
  auto& rimmed = text(cv, "HOLD ON", {{0, 1}, {0, 1}, {0, 1}, {400, 100}, {100, -300}}, TextAlign::MiddleCenter);
  rimmed.outline = Color{0.05f, 0.08f, 0.15f, 1};
  draw();
  // The reverse of lit(), which would count the whole white backdrop. The outline's largest
  // channel is 0.15, well under the 0.5 limit. Sums and vertical bounds are not filled in, so the
  // means of this result have no use.
  auto dark = [&](const Rect& box) {
    Lit l;
    for (int y = int(box.y); y < int(box.y + box.h); ++y)
      for (int x = int(box.x); x < int(box.x + box.w); ++x) {
        Color c = render_->pixel(x, y);
        if (std::max({c.r, c.g, c.b}) > 0.5f) continue;
        ++l.count;
        l.minX = std::min(l.minX, float(x));
        l.maxX = std::max(l.maxX, float(x));
      }
    return l;
  };
  const Rect plainBox = plain.rect()->screenRect(), rimBox = rimmed.rect()->screenRect();
  EXPECT_EQ(dark(plainBox).count, 0) << "white on white leaves no mark";
  const Lit rim = dark(rimBox);
  EXPECT_GT(rim.count, 200);
  const Vec2 ink = rimmed.measure(*render_->painter(), rimBox.w, 1.0f);
  EXPECT_LE(rim.maxX - rim.minX, ink.x + 6) << "the rim keeps to the letters";
  EXPECT_GE(rim.maxX - rim.minX, ink.x - 6);
  // The outline's own alpha stays 1, so the rim can vanish only by following the text's alpha.
  rimmed.color.a = 0;
  draw();
  EXPECT_EQ(dark(rimBox).count, 0) << "a hidden text hides its rim";
}

TEST_F(UiDrawingTest, HeldButtonIsDrawnInItsPressedColour) {
  auto& cv = canvas(0);
  auto& b = button("Jump", cv, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}});
  b.pressedColor = Color{0.4f, 0.4f, 0.4f, 1};
  draw();
  EXPECT_GT(render_->pixel(640, 360).r, 0.95f);
  // Press and release use the same pointer id, with a frame drawn between them so that the held
  // state reaches the picture.
  ui_->pointerDown(-1, {640, 360});
  draw();
  EXPECT_NEAR(render_->pixel(640, 360).r, 0.4f, 0.03f);
  ui_->pointerUp(-1, {640, 360});
  draw();
  EXPECT_GT(render_->pixel(640, 360).r, 0.95f);
}

// The level HUD's texts and the game-over page's labels fit their boxes at
// every supported screen, so nothing is clipped or wraps into a second line.
TEST_F(UiDrawingTest, HudTextsFitAtEverySupportedScreen) {
  const Vec2 screens[] = {{1280, 720}, {1920, 1080}, {800, 1280}};
  for (Vec2 screen : screens) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    engine_ = std::make_unique<Engine>(ui_test::headless());
    ui_ = engine_->subsystem<Ui>();
    render_ = engine_->subsystem<Render>();
    render_->useOffscreen(int(screen.x), int(screen.y));
    // Both landscape screens are 16:9 and take 0.38; 800 / 1280 = 0.625 falls below that ratio and
    // takes 0.
    auto& cv = canvas(screen.x / screen.y >= 16.0f / 9.0f ? 0.38f : 0.0f);
    float sf = cv.getComponent<Canvas>()->scaleFactor();
    // These pointers belong to this pass's engine and end with it when the next pass replaces it.
    std::vector<Text*> texts = {
        &text(cv, "Lives x 0", {{0, 1}, {0, 1}, {0, 1}, {200, 40}, {20, -78}}, TextAlign::MiddleLeft, 28),
        &text(cv, "0000", {{0, 1}, {0, 1}, {0, 1}, {200, 40}, {20, -122}}, TextAlign::MiddleLeft, 28),
        &text(cv, "Restart", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {260, 90}, {150, -115}}, TextAlign::MiddleCenter, 36),
        &text(cv, "Home", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {260, 90}, {-150, -115}}, TextAlign::MiddleCenter, 36),
    };
    draw();
    for (Text* t : texts) {
      Rect box = t->rect()->screenRect();
      // The box is in screen pixels, so the text is measured at the canvas's scale to be
      // comparable.
      Vec2 m = t->measure(*render_->painter(), box.w, sf);
      EXPECT_LE(m.x, box.w) << t->text;
      EXPECT_LE(m.y, box.h) << t->text;
      EXPECT_GE(box.x, 0);
      EXPECT_LE(box.x + box.w, screen.x);
      // Fitting measurements do not prove that anything was drawn, so the pixels are counted too.
      Lit l = lit(box);
      EXPECT_GT(l.count, 20) << t->text;
    }
  }
}
