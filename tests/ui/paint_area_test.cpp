// The drawing board's pieces: a pixel canvas painted with round strokes,
// rubbed out and wiped, written to PNG and read back pixel for pixel, with
// failed saves reported and leaving older pictures alone; and the UI element
// that shows it with its shape kept and maps screen points onto it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/pixel_canvas.h"
#include "engine/render/render.h"
#include "engine/ui/paint_area.h"
#include "ui_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

// Pixels of the canvas that are `c`.
int countOf(const PixelCanvas& p, Color c) {
  int n = 0;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) n += p.pixel(x, y) == PixelCanvas::pack(c) ? 1 : 0;
  return n;
}

float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
  float dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
  float t = len > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len, 0.0f, 1.0f) : 0.0f;
  return std::hypot(a.x + dx * t - p.x, a.y + dy * t - p.y);
}

class TempDir {
public:
  TempDir()
      : path_(fs::temp_directory_path() / ("paint-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

private:
  static inline int counter_ = 0;
  fs::path path_;
};

struct StrokeCase {
  const char* what;
  Vec2 from, to;
  float radius;
};
void PrintTo(const StrokeCase& c, std::ostream* os) { *os << c.what; }

class CanvasStroke : public ::testing::TestWithParam<StrokeCase> {};

// Exactly the pixels whose centres lie within the radius of the stroke take
// its colour; every other pixel keeps the paper.
TEST_P(CanvasStroke, PaintsThePixelsUnderTheBrushAndNoOthers) {
  const StrokeCase& c = GetParam();
  PixelCanvas p(64, 40);
  const uint64_t before = p.revision();
  p.stroke(c.from, c.to, c.radius, kRed);
  EXPECT_GT(p.revision(), before);
  int painted = 0;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) {
      const float d = distanceToSegment({x + 0.5f, y + 0.5f}, c.from, c.to);
      if (std::fabs(d - c.radius) < 1e-3f) continue;  // on the rim: either is right
      const bool inside = d < c.radius;
      painted += inside ? 1 : 0;
      ASSERT_EQ(p.pixel(x, y), PixelCanvas::pack(inside ? kRed : Color::white())) << x << "," << y;
    }
  EXPECT_GT(painted, 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CanvasStroke,
                         ::testing::Values(StrokeCase{"dot", {20, 20}, {20, 20}, 5},
                                           StrokeCase{"across", {4, 10}, {60, 10}, 3},
                                           StrokeCase{"slanted", {5, 35}, {50, 4}, 4.5f},
                                           StrokeCase{"thin", {10, 10}, {30, 30}, 0.8f},
                                           StrokeCase{"over the left and top edges", {-10, -6}, {8, 6}, 6},
                                           StrokeCase{"over the bottom right corner", {60, 36}, {90, 70}, 7}),
                         [](const auto& info) {
                           std::string n;
                           for (char ch : std::string(info.param.what))
                             n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

TEST(PixelCanvas, StrokesWhollyOffThePictureOrWithoutSizeChangeNothing) {
  PixelCanvas p(16, 16);
  p.stroke({-40, -40}, {-20, -30}, 5, kRed);
  p.stroke({100, 5}, {200, 5}, 5, kRed);
  p.stroke({8, 8}, {9, 9}, 0, kRed);
  p.stroke({8, 8}, {NAN, 9}, 3, kRed);
  EXPECT_EQ(countOf(p, Color::white()), 16 * 16);
  EXPECT_EQ(p.pixel(-1, 0), 0u);
  EXPECT_EQ(p.pixel(0, 16), 0u);
}

TEST(PixelCanvas, TheEraserPutsThePaperBackAndClearWipesEverything) {
  const Color paper{1, 0.95f, 0.8f, 1};
  PixelCanvas p(50, 30, paper);
  EXPECT_EQ(countOf(p, paper), 50 * 30);
  p.stroke({5, 15}, {45, 15}, 4, kBlue);
  const int blue = countOf(p, kBlue);
  ASSERT_GT(blue, 200);
  // Rubbing out the left half of the line leaves the right half.
  p.stroke({0, 15}, {25, 15}, 6, p.paper());
  EXPECT_EQ(p.pixel(10, 15), PixelCanvas::pack(paper));
  EXPECT_EQ(p.pixel(40, 15), PixelCanvas::pack(kBlue));
  EXPECT_LT(countOf(p, kBlue), blue);
  EXPECT_GT(countOf(p, kBlue), blue / 3);
  p.dot({30, 5}, 3, kRed);
  const uint64_t before = p.revision();
  p.clear();
  EXPECT_GT(p.revision(), before);
  EXPECT_EQ(countOf(p, paper), 50 * 30);
}

TEST(PixelCanvas, ASavedPngReadsBackWithTheSamePixels) {
  TempDir dir;
  PixelCanvas p(97, 41);  // an odd width: rows are not padded to a round size
  p.stroke({3, 3}, {90, 38}, 5, kRed);
  p.dot({80, 8}, 6, Color{0.2f, 0.6f, 0.3f, 1});
  p.stroke({10, 30}, {40, 30}, 2, Color{0.5f, 0.5f, 0.5f, 0.5f});  // see-through ink stays see-through
  const fs::path file = dir.path() / "picture.png";
  std::string error;
  ASSERT_TRUE(p.savePng(file, &error)) << error;
  EXPECT_FALSE(fs::exists(dir.path() / "picture.png.part")) << "nothing left beside it";
  auto back = PixelCanvas::loadPng(file, &error);
  ASSERT_TRUE(back) << error;
  ASSERT_EQ(back->width(), 97);
  ASSERT_EQ(back->height(), 41);
  EXPECT_EQ(back->rgba(), p.rgba());
}

TEST(PixelCanvas, AFailedSaveIsReportedAndLeavesNothingBehind) {
  TempDir dir;
  PixelCanvas p(20, 20);
  p.dot({10, 10}, 4, kRed);
  std::string error;

  // The folder does not exist, or is a file.
  EXPECT_FALSE(p.savePng(dir.path() / "missing" / "a.png", &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  { std::ofstream(dir.path() / "plain") << "x"; }
  error.clear();
  EXPECT_FALSE(p.savePng(dir.path() / "plain" / "a.png", &error));
  EXPECT_FALSE(error.empty());

  // An older picture under the same name survives a save that cannot be written.
  PixelCanvas old(8, 8, kBlue);
  const fs::path file = dir.path() / "kept.png";
  ASSERT_TRUE(old.savePng(file, &error)) << error;
  fs::create_directory(dir.path() / "kept.png.part");  // in the way of the new picture
  error.clear();
  EXPECT_FALSE(p.savePng(file, &error));
  EXPECT_FALSE(error.empty());
  auto still = PixelCanvas::loadPng(file);
  ASSERT_TRUE(still);
  EXPECT_EQ(still->rgba(), old.rgba());

  // A folder that cannot be written to (only meaningful when not the superuser).
  if (::geteuid() != 0) {
    const fs::path locked = dir.path() / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    error.clear();
    EXPECT_FALSE(p.savePng(locked / "a.png", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(locked / "a.png"));
    fs::permissions(locked, fs::perms::owner_all);
  }

  error.clear();
  EXPECT_FALSE(PixelCanvas::loadPng(dir.path() / "plain", &error));
  EXPECT_FALSE(error.empty());
}

class PaintAreaTest : public ui_test::UiFixture {
protected:
  PaintArea& area(ui_test::RectPlacement r, int w, int h) {
    auto& cv = canvas(0);
    auto& a = rect("Board", cv, r).addComponent<PaintArea>();
    a.pixelsWide = w;
    a.pixelsHigh = h;
    return a;
  }
};

// A wide picture in a square rectangle sits in its middle, as wide as the
// rectangle: points map onto it there, and the bands above and below are off it.
TEST_F(PaintAreaTest, KeepsThePicturesShapeAndMapsScreenPointsOntoIt) {
  auto& a = area({{0, 1}, {0, 1}, {0, 1}, {400, 400}, {100, -100}}, 200, 100);
  Rect shown = a.canvasScreenRect();
  EXPECT_NEAR(shown.x, 100, 0.01);
  EXPECT_NEAR(shown.y, 200, 0.01);
  EXPECT_NEAR(shown.w, 400, 0.01);
  EXPECT_NEAR(shown.h, 200, 0.01);
  struct Case {
    Vec2 screen;
    bool on;
    Vec2 pixel;
  };
  const Case cases[] = {{{100, 200}, true, {0, 0}}, {{300, 300}, true, {100, 50}}, {{499, 399}, true, {199.5f, 99.5f}},
                        {{300, 150}, false, {}},    {{300, 450}, false, {}},       {{50, 300}, false, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "," << c.screen.y);
    auto p = a.toCanvas(c.screen);
    ASSERT_EQ(p.has_value(), c.on);
    if (c.on) {
      EXPECT_NEAR(p->x, c.pixel.x, 0.01);
      EXPECT_NEAR(p->y, c.pixel.y, 0.01);
    }
  }
  EXPECT_EQ(a.canvas().width(), 200);
  EXPECT_EQ(ui_->hitTest({300, 300}), &a) << "the board catches presses like an image";
}

// Drawn on the screen: the canvas shows in its place, and a later stroke shows
// in the next frame (the picture is uploaded again once changed).
TEST_F(PaintAreaTest, ShowsThePictureAndItsChanges) {
  ui_->clearScreenSize();
  auto* render = engine_->subsystem<Render>();
  ASSERT_NE(render, nullptr);
  render->useOffscreen(1280, 720);
  auto& a = area({{0, 1}, {0, 1}, {0, 1}, {400, 200}, {100, -100}}, 200, 100);
  a.paper = Color{0, 0, 0, 1};
  a.canvas().dot({50, 50}, 10, kRed);
  engine_->runFrames(1);
  auto redAt = [&](Vec2 p) {
    Color c = render->pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    return c.r > 0.9f && c.g < 0.1f && c.b < 0.1f;
  };
  EXPECT_TRUE(redAt({200, 200}));  // canvas (50, 50) doubled, from (100, 100)
  EXPECT_FALSE(redAt({400, 200}));
  a.canvas().dot({150, 50}, 10, kRed);
  engine_->runFrames(1);
  EXPECT_TRUE(redAt({400, 200}));
  a.canvas().clear();
  engine_->runFrames(1);
  EXPECT_FALSE(redAt({200, 200}));
  Color paper = render->pixel(150, 150);
  EXPECT_LT(paper.r + paper.g + paper.b, 0.1f);
}

}  // namespace
