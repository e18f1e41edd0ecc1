// A frame that would look exactly like the one on the target is not drawn
// again, and the target keeps showing it; any change to what is drawn (a
// place, a colour, a picture's pixels, a text, a renderer switched off, the
// target's size) or a request to redraw draws the next frame.
#include <functional>
#include <string>

#include "engine/render/painter.h"
#include "engine/render/pixel_canvas.h"
#include "render_fixture.h"

using namespace engine;

namespace {

const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};

class UnchangedFrameTest : public render_test::RenderFixture {
protected:
  void SetUp() override {
    RenderFixture::SetUp();
    camera();
    box_ = &square("Box", {0, 0, 0}, kRed);
    render_->addOverlay([this](Painter& p) {
      p.drawText(label_, {4, 4, 200, 20}, TextStyle{12, Color::white()});
      p.drawPixels(canvas_, {280, 140, 32, 32});
    });
  }
  int64_t drawn() const { return render_->frameStats().drawn; }
  int64_t skipped() const { return render_->frameStats().skipped; }

  SpriteRenderer* box_ = nullptr;
  std::string label_ = "Score 10";
  PixelCanvas canvas_{8, 8, Color{0, 0, 1, 1}};
};

}  // namespace

TEST_F(UnchangedFrameTest, AStillFrameIsDrawnOnceAndStaysOnTheTarget) {
  frame();
  ASSERT_EQ(drawn(), 1);
  EXPECT_PIXEL(160, 90, kRed);
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_EQ(drawn(), 1);
  EXPECT_EQ(skipped(), 4);
  EXPECT_PIXEL(160, 90, kRed);
  EXPECT_PIXEL(10, 170, render_test::kBackground);
  EXPECT_PIXEL(296, 156, (Color{0, 0, 1, 1}));
}

TEST_F(UnchangedFrameTest, EveryChangeToWhatIsDrawnDrawsTheNextFrame) {
  struct Case {
    const char* what;
    std::function<void()> change;
    int x, y;
    Color expected;  // at (x, y) once the changed frame is drawn
  };
  const Case cases[] = {
      {"moved",
       [&] {
         box_->transform().setPosition({3, 0, 0});
       },
       render_test::RenderFixture::px(3), 90, kRed},
      {"recoloured", [&] { box_->color = kGreen; }, render_test::RenderFixture::px(3), 90, kGreen},
      {"pixels painted", [&] { canvas_.fill(kRed); }, 296, 156, kRed},
      {"text changed", [&] { label_ = "Score 11"; }, render_test::RenderFixture::px(3), 90, kGreen},
      {"switched off", [&] { box_->setEnabled(false); }, render_test::RenderFixture::px(3), 90,
       render_test::kBackground},
      {"asked for", [&] { render_->redrawNextFrame(); }, 160, 90, render_test::kBackground},
  };
  frame();
  frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int64_t before = drawn();
    c.change();
    frame();
    EXPECT_EQ(drawn(), before + 1);
    EXPECT_PIXEL(c.x, c.y, c.expected);
    frame();  // and then it sits still again
    EXPECT_EQ(drawn(), before + 1);
  }
}

TEST_F(UnchangedFrameTest, ANewTargetSizeIsDrawn) {
  frame();
  frame();
  ASSERT_EQ(drawn(), 1);
  render_->useOffscreen(160, 90);
  frame();
  EXPECT_EQ(drawn(), 2);
  EXPECT_PIXEL(80, 45, kRed);
}

// Texts given up while a frame is kept (here more new texts in one frame
// than the text cache holds) stay alive until that frame has been drawn.
TEST_F(UnchangedFrameTest, PicturesGivenUpWhileAFrameIsKeptOutliveIt) {
  const int count = 700;
  render_->addOverlay([count](Painter& p) {
    for (int i = 0; i < count; ++i) p.drawText("t" + std::to_string(i), {0, 160, 60, 20}, TextStyle{10, kGreen});
  });
  frame();
  EXPECT_EQ(drawn(), 1);
  EXPECT_GE(render_->frameStats().drawCalls, static_cast<size_t>(count));
  frame();  // the same texts again, made anew: new pictures, so drawn again
  EXPECT_EQ(drawn(), 2);
}

// What lies under a layer covering the whole target without blending cannot
// show: it is neither drawn nor compared, so a page over a moving scene sits
// still. A see-through layer, or one leaving a strip open, hides nothing.
TEST_F(UnchangedFrameTest, ALayerCoveringEverythingHidesWhatIsUnderIt) {
  struct Case {
    const char* what;
    Rect box;
    Color colour;
    bool hides;
  };
  const Case cases[] = {
      {"solid, whole target", {-5, -5, render_test::kW + 10.0f, render_test::kH + 10.0f}, kGreen, true},
      {"see-through", {0, 0, render_test::kW, render_test::kH}, Color{0, 1, 0, 0.5f}, false},
      {"a strip left open", {0, 0, render_test::kW, render_test::kH - 2.0f}, kGreen, false},
  };
  Rect box;
  Color colour;
  render_->addOverlay([&](Painter& p) { p.fillRect(box, colour); }, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    box = c.box;
    colour = c.colour;
    render_->redrawNextFrame();
    frame();
    const int64_t before = drawn();
    box_->transform().setPosition(box_->transform().position() + Vec3{0.5f, 0, 0});
    frame();
    EXPECT_EQ(drawn(), before + (c.hides ? 0 : 1));
    if (c.hides) {
      EXPECT_EQ(render_->frameStats().drawCalls, 1u);
    }
  }
}
