// Draws wholly out of sight are skipped; whatever reaches into the target
// or the clip, by a pixel or by covering it all, is still drawn.
#include <string>

#include "engine/render/painter.h"
#include "render_fixture.h"

using namespace engine;

namespace {

// Paints a dark background, draws something at or beyond the edge of the target or clip, then
// reads pixels back through the fixture to see whether it left its mark. A table of cases covers
// draws that reach into sight, a second test repeats the question for a clip rectangle, and a
// third compares the sizes drawText returns on and off the target. Each case clears first, so ink
// from the previous one cannot satisfy its check.
const Color kBack{0.1f, 0.1f, 0.1f, 1};
const Color kInk{0.9f, 0.3f, 0.1f, 1};

class PainterCulling : public render_test::RenderFixture {
protected:
  Painter& painter() { return *render_->painter(); }
};

}  // namespace

TEST_F(PainterCulling, WhatReachesIntoSightIsDrawn) {
  auto circle = Sprite::shape(SpriteShape::Circle, {1, 1}, Color::white());
  auto square = Sprite::shape(SpriteShape::Rect, {1, 1}, Color::white());
  struct Case {
    const char* what;
    std::function<void(Painter&)> draw;
    int x, y;  // a pixel it must colour
  } cases[] = {
      {"box over the left edge",
       [](Painter& p) {
         // Spans x from -50 to 2, so just columns 0 and 1 are inside.
         p.fillRect({-50, 20, 52, 10}, kInk);
       },
       0, 25},
      {"box over the right edge",
       [](Painter& p) {
         p.fillRect({318, 20, 40, 10}, kInk);
       },
       319, 25},
      {"circle over the top",
       [](Painter& p) {
         p.fillCircle({100, -10}, 14, kInk);
       },
       100, 1},
      {"rounded box over the bottom",
       [](Painter& p) {
         p.fillRoundRect({40, 170, 60, 40}, 8, kInk);
       },
       70, 179},
      {"sprite over a corner",
       [&](Painter& p) {
         p.drawSprite(*circle, {300, 160, 40, 40}, kInk);
       },
       318, 178},
      {"turned sprite covering it all",
       [&](Painter& p) {
         // A diamond whose four corners all lie outside the target while its inside covers it. A
         // test that looked for corners in sight would wrongly skip it.
         const Vec2 q[4] = {{160, -400}, {700, 90}, {160, 580}, {-380, 90}};
         p.drawSpriteQuad(*square, q, kInk);
       },
       5, 5},
      {"triangle around the target",
       [](Painter& p) {
         p.fillTriangles({{{-1000, -1000}, kInk, {}}, {{3000, -1000}, kInk, {}}, {{-1000, 3000}, kInk, {}}}, {0, 1, 2});
       },
       310, 170},
      {"text from above the target",
       [](Painter& p) {
         TextStyle s;
         s.size = 20;
         s.color = Color::white();
         s.wrap = false;
         p.drawText("MMMM\nMMMM\nMMMM", {10, -40, 200, 72}, s);
       },
       -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    painter().clear(kBack);
    c.draw(painter());
    // The text case has x = -1: no single glyph pixel is predictable, so bright pixels are counted
    // instead.
    if (c.x >= 0) {
      EXPECT_PIXEL(c.x, c.y, kInk);
    } else {
      // The last line lies inside the target and shows.
      int lit = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 10; x < 120; ++x) lit += render_->pixel(x, y).r > 0.5f ? 1 : 0;
      EXPECT_GT(lit, 50);
    }
  }
}

TEST_F(PainterCulling, TheClipBoundsWhatIsSeen) {
  painter().clear(kBack);
  painter().setClip({100, 50, 100, 80});
  // Spans x from 83 to 107 while the clip starts at 100: pixel 102 takes the ink, and 98, though
  // inside the circle, keeps the background.
  painter().fillCircle({95, 90}, 12, kInk);      // reaches 7 pixels into the clip
  painter().fillRect({0, 0, 90, 40}, kInk);      // wholly outside it
  painter().fillRect({205, 140, 20, 20}, kInk);  // likewise
  painter().clearClip();
  EXPECT_PIXEL(102, 90, kInk);
  EXPECT_PIXEL(98, 90, kBack);
  EXPECT_PIXEL(20, 20, kBack);
  EXPECT_PIXEL(210, 150, kBack);
  // Without the clip the whole target is in sight again.
  painter().fillRect({0, 0, 90, 40}, kInk);
  EXPECT_PIXEL(20, 20, kInk);
}

TEST_F(PainterCulling, TextOutOfSightStillMeasuresWhatItWouldTake) {
  TextStyle s;
  s.size = 16;
  s.wrap = false;
  const Vec2 seen = painter().drawText("Restart level", {10, 10, 300, 40}, s);
  // The box ends at y = -360, far above the target.
  const Vec2 unseen = painter().drawText("Restart level", {10, -400, 300, 40}, s);
  // Without this, two empty measurements would be equal and pass.
  EXPECT_GT(seen.x, 50);
  EXPECT_EQ(unseen.x, seen.x);
  EXPECT_EQ(unseen.y, seen.y);
}
