// Shapes recorded in a row and drawn alike go to the target as one call and
// look exactly as they do drawn one by one; a shape drawn differently (other
// blending, a texture, another clip) or anything else drawn between them
// starts a new call.
#include <vector>

#include "engine/core/polygon.h"
#include "engine/render/painter.h"
#include "render_fixture.h"

using namespace engine;
using render_test::kH;
using render_test::kW;

namespace {

const Color kSeeThroughRed{1, 0, 0, 0.5f};
const Color kGreen{0, 0.8f, 0, 1};

class MergedRunsTest : public render_test::RenderFixture {
protected:
  // A leaning triangle (never half of an upright box) at column i.
  static void triangle(Painter& p, int i, float dy, Color c) {
    const float x = 8 + static_cast<float>(i) * 22;
    p.fillPolygon({{x, 10 + dy}, {x + 30, 30 + dy}, {x + 4, 48 + dy}}, c);
  }

  std::vector<Color> draw(bool merged, size_t* calls) {
    Painter& p = *render_->painter();
    p.setMergedRuns(merged);
    p.beginRecording();
    p.clear(Color{0.2f, 0.2f, 0.3f, 1});
    for (int i = 0; i < 6; ++i) triangle(p, i, 0, kSeeThroughRed);                    // one run
    for (int i = 0; i < 6; ++i) triangle(p, i, 12, kGreen);                           // another: drawn without blending
    for (int i = 0; i < 3; ++i) triangle(p, i, 60, i % 2 ? kGreen : kSeeThroughRed);  // three
    p.drawText("T", {200, 100, 40, 30}, TextStyle{20, Color::white()});
    triangle(p, 9, 90, kSeeThroughRed);  // after the text: a run of its own
    p.setClip({200, 0, 120, 170});
    triangle(p, 10, 90, kSeeThroughRed);  // clipped: another
    triangle(p, 11, 90, kSeeThroughRed);
    p.clearClip();
    p.endRecording();
    *calls = p.replayRecording();
    std::vector<Color> px;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) px.push_back(render_->pixel(x, y));
    return px;
  }
};

}  // namespace

TEST_F(MergedRunsTest, ShapesDrawnAlikeInARowGoAsOneCallAndLookTheSame) {
  size_t oneByOne = 0, merged = 0;
  const std::vector<Color> want = draw(false, &oneByOne);
  const std::vector<Color> got = draw(true, &merged);
  EXPECT_EQ(oneByOne, 1u + 6 + 6 + 3 + 1 + 1 + 2);
  // The clear, the red run, the green run, three alternating, the text, the
  // one after it, the clipped pair.
  EXPECT_EQ(merged, 1u + 1 + 1 + 3 + 1 + 1 + 1);
  int differing = 0;
  for (size_t i = 0; i < want.size(); ++i) differing += render_test::near(want[i], got[i], 0.005f) ? 0 : 1;
  EXPECT_EQ(differing, 0);
  // The pictures are of something: overlapping red over green over the background.
  EXPECT_GT(render_->pixel(8 + 22 * 2 + 8, 28).g, 0.5f);
}
