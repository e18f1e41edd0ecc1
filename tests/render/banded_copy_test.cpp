// Pictures copied in bands of rows look exactly like the whole picture
// copied at once, mirrored or not, while the rows with nothing to show are
// left out and the solid rows are written without blending (unless the
// tint itself is see-through).
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/painter.h"
#include "engine/render/pixel_canvas.h"
#include "render_fixture.h"

using namespace engine;
using render_test::kH;
using render_test::kW;

namespace {

class BandedCopyTest : public render_test::RenderFixture {
protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // 8 x 8: two empty rows, two half see-through red rows, a row with one
    // see-through pixel, three solid green rows.
    PixelCanvas c(8, 8, Color::clear());
    for (int y = 2; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        Color col = y < 4 ? Color{1, 0, 0, 0.5f} : Color{0, 0.5f + 0.05f * static_cast<float>(x), 0, 1};
        if (y == 4 && x == 3) col.a = 0.25f;
        c.dot({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}, 0.5f, col);
      }
    file_ = std::filesystem::temp_directory_path() / ("banded_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(c.savePng(file_));
    sprite_ = Sprite::fromImage(file_.string(), "banded", 8);
  }
  void TearDown() override { std::filesystem::remove(file_); }

  // Draws the picture at four times its size over a checked background and
  // reads the target back.
  std::vector<Color> draw(bool banded, bool flipX, bool flipY, Color tint, Painter::Coverage* cover) {
    Painter& p = *render_->painter();
    p.setBandedCopies(banded);
    p.beginRecording();
    p.clear(Color{0.2f, 0.2f, 0.8f, 1});
    p.fillRect({0, 0, 40, 20}, Color{1, 1, 0, 1});
    p.drawSprite(*sprite_, {4, 4, 32, 32}, tint, flipX, flipY);
    p.endRecording();
    p.replayRecording();
    if (cover) *cover = p.recordedCoverage();
    std::vector<Color> px;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) px.push_back(render_->pixel(x, y));
    return px;
  }

  std::filesystem::path file_;
  std::shared_ptr<Sprite> sprite_;
};

}  // namespace

TEST_F(BandedCopyTest, BandsLookLikeTheWholePictureAndSkipOrSolidifyRows) {
  struct Case {
    const char* what;
    bool flipX, flipY;
    Color tint;
    double blended, opaque;  // pixels of the sprite's copies when banded
  };
  // Rows at 4 pixels each, 32 wide: two blended red rows and the row with a
  // see-through pixel, three solid rows; a see-through tint blends all six.
  const Case cases[] = {
      {"upright", false, false, Color::white(), 3 * 4 * 32, 3 * 4 * 32},
      {"mirrored", true, false, Color::white(), 3 * 4 * 32, 3 * 4 * 32},
      {"upside down", false, true, Color::white(), 3 * 4 * 32, 3 * 4 * 32},
      {"both", true, true, Color{0.5f, 1, 1, 1}, 3 * 4 * 32, 3 * 4 * 32},
      {"see-through tint", false, true, Color{1, 1, 1, 0.6f}, 6 * 4 * 32, 0},
  };
  // The background's fills: the clear and the yellow box.
  const double clearPx = double{kW} * kH, boxPx = 40 * 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Painter::Coverage whole, bands;
    const std::vector<Color> want = draw(false, c.flipX, c.flipY, c.tint, &whole);
    const std::vector<Color> got = draw(true, c.flipX, c.flipY, c.tint, &bands);
    int differing = 0;
    for (size_t i = 0; i < want.size(); ++i) differing += render_test::near(want[i], got[i], 0.01f) ? 0 : 1;
    EXPECT_EQ(differing, 0);
    EXPECT_DOUBLE_EQ(whole.blended, 32 * 32);
    EXPECT_DOUBLE_EQ(bands.blended, c.blended);
    EXPECT_DOUBLE_EQ(bands.opaque - clearPx - boxPx, c.opaque);
  }
}

TEST_F(BandedCopyTest, EachBandShowsItsRowsOfThePicture) {
  // Solid rows replace what was under them, the half see-through rows still
  // show the yellow box, the empty rows leave it alone.
  draw(true, false, false, Color::white(), nullptr);
  EXPECT_PIXEL(4, 4 + 4 * 5, (Color{0, 0.5f, 0, 1}));
  const Color under = render_->pixel(10, 4 + 4 * 2 + 1);
  EXPECT_NEAR(under.g, 0.5f, 0.03f);         // half of the yellow's green
  EXPECT_PIXEL(10, 5, (Color{1, 1, 0, 1}));  // an empty row: the box alone
}
