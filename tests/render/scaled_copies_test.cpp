// Pictures drawn stretched from a copy kept at their drawn size give the
// very pixels of the picture stretched as it is drawn (upright, tinted,
// see-through, tiled and scrolled; mirrored ones are left to the target),
// and the copy is made only when a size comes back.
#include <SDL.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/painter.h"
#include "engine/render/sprite.h"
#include "render_fixture.h"

using namespace engine;
using render_test::kH;
using render_test::kW;

namespace {

class ScaledCopiesTest : public render_test::RenderFixture {
protected:
  void SetUp() override {
    RenderFixture::SetUp();
    crate_ = Sprite::fromImage(std::string(GAME_TEST_DATA) + "/../../content/sprites/showcase_crate.png", "crate");
    ASSERT_NE(crate_, nullptr);
  }
  Painter& painter() { return *render_->painter(); }
  std::vector<Uint32> picture(const std::function<void(Painter&)>& draw) {
    painter().clear(Color{0.1f, 0.2f, 0.3f, 1});
    draw(painter());
    painter().flush();
    SDL_Surface* s = render_->offscreenSurface();
    std::vector<Uint32> px;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) px.push_back(static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x]);
    return px;
  }
  std::shared_ptr<Sprite> crate_;
};

int differing(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// Pixels of `got` that match no pixel of `want` within one pixel.
int shiftedMoreThanAPixel(const std::vector<Uint32>& want, const std::vector<Uint32>& got) {
  int bad = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int u = std::clamp(x + dx, 0, kW - 1), v = std::clamp(y + dy, 0, kH - 1);
          found = want[static_cast<size_t>(v * kW + u)] == got[static_cast<size_t>(y * kW + x)];
        }
      bad += found ? 0 : 1;
    }
  return bad;
}

}  // namespace

TEST_F(ScaledCopiesTest, KeptCopiesGiveThePixelsOfTheStretchedPicture) {
  struct Case {
    const char* what;
    std::function<void(Painter&, const Sprite&)> draw;
    bool kept;  // a copy at that size is made
    // Cut by a clip, a picture stretched as drawn is sampled anew for the
    // part left (a pixel's shift along the cut); the kept copy is not.
    bool cut = false;
  };
  const Case cases[] = {
      {"stretched",
       [](Painter& p, const Sprite& s) {
         p.drawSprite(s, {20, 10, 150, 97});
       },
       true},
      {"squeezed, tinted, see-through",
       [](Painter& p, const Sprite& s) {
         p.drawSprite(s, {40.4f, 30.6f, 23, 17}, Color{1, 0.5f, 0.2f, 0.6f});
       },
       true},
      {"half off the target",
       [](Painter& p, const Sprite& s) {
         p.drawSprite(s, {-60, 100, 200, 150});
       },
       true},
      {"tiled and scrolled",
       [](Painter& p, const Sprite& s) {
         const Vec2 q[4] = {{10, 20}, {300, 20}, {300, 160}, {10, 160}};
         p.drawTiledQuad(s, q, {2.5f, 1.5f}, {0.3f, 0.1f});
       },
       true, true},
      {"mirrored",
       [](Painter& p, const Sprite& s) {
         p.drawSprite(s, {20, 10, 150, 97}, Color::white(), true);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    painter().setScaledCopies(false);
    const std::vector<Uint32> direct = picture([&](Painter& p) { c.draw(p, *crate_); });
    painter().setScaledCopies(true);
    const std::vector<Uint32> first = picture([&](Painter& p) { c.draw(p, *crate_); });
    // A size seen once is stretched as drawn (tiles repeat their size at once).
    if (!c.cut) {
      EXPECT_EQ(painter().scaledCopyBytes(), 0u);
    }
    const std::vector<Uint32> kept = picture([&](Painter& p) { c.draw(p, *crate_); });
    EXPECT_EQ(painter().scaledCopyBytes() > 0, c.kept);
    if (!c.cut) {
      EXPECT_EQ(differing(direct, first), 0);
      EXPECT_EQ(differing(direct, kept), 0);
    } else {
      EXPECT_GT(differing(direct, kept), 0);  // else this case shows nothing
      EXPECT_EQ(shiftedMoreThanAPixel(direct, kept), 0);
    }
  }
}

// A big painted picture (a backdrop) is smoothed when stretched; a small
// pixel picture keeps hard steps between its pixels.
TEST_F(ScaledCopiesTest, BigPicturesAreSmoothedAndSmallOnesStayCrisp) {
  auto halves = [](int w, int h, const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect left{0, 0, w / 2, h}, right{w / 2, 0, w - w / 2, h};
    SDL_FillRect(s, &left, 0xffff0000);
    SDL_FillRect(s, &right, 0xff0000ff);
    EXPECT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
    SDL_FreeSurface(s);
    return Sprite::fromImage(path, "halves");
  };
  const std::string dir = ::testing::TempDir();
  struct Case {
    int w;
    bool smooth;
  } cases[] = {{512, true}, {8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    auto sprite = halves(c.w, 4, dir + "/halves" + std::to_string(c.w) + ".bmp");
    ASSERT_NE(sprite, nullptr);
    // Stretched well past the target's width, with the seam in its middle.
    const std::vector<Uint32> px =
        picture([&](Painter& p) { p.drawSprite(*sprite, {float(kW) / 2 - 512, 0, 1024, float(kH)}); });
    int mixed = 0;
    for (int x = 0; x < kW; ++x) {
      const Uint32 v = px[static_cast<size_t>(kH / 2 * kW + x)];
      const int r = (v >> 16) & 0xff, b = v & 0xff;
      mixed += (r > 24 && b > 24) ? 1 : 0;
    }
    if (c.smooth) EXPECT_GT(mixed, 0);
    else EXPECT_EQ(mixed, 0);
  }
}
