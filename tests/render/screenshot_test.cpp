// Screenshots: a PNG of what the screen shows, taken on request at a frame
// or at once from game code, with a target or headless without one.
#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/log.h"
#include "render_fixture.h"

using namespace engine;

namespace {

// Saves pictures of a small scene, a red square of 2 units at the origin, and loads the PNG files
// again to check colours and sizes. SetUp builds the scene and picks a directory private to the
// process; filePixel decodes a saved file, and TearDown removes the directory. The tests cover
// saving at once, saving at a requested frame, saving with no offscreen target, and a path that
// cannot be written.
class ScreenshotTest : public render_test::RenderFixture {
protected:
  void SetUp() override {
    RenderFixture::SetUp();
    // The process id keeps test processes running side by side out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("render_shots_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    camera();
    square("red", {0, 0, 0}, Color{1, 0, 0, 1}, 2);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The colour of one pixel of a PNG file, and its size.
  static Color filePixel(const std::filesystem::path& f, int x, int y, int* w = nullptr, int* h = nullptr) {
    SDL_Surface* raw = IMG_Load(f.string().c_str());
    // An unreadable file leaves w and h untouched; callers start them at 0, so their size checks
    // fail too.
    if (!raw) return Color::clear();
    // One known 32-bit format lets the pixel be read as a uint32_t whatever layout the PNG was
    // loaded in.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (w) *w = s->w;
    if (h) *h = s->h;
    // pitch is the row length in bytes, padding included, so dividing by 4 gives the step in
    // pixels.
    uint32_t v = static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
    uint8_t r, g, b, a;
    SDL_GetRGBA(v, s->format, &r, &g, &b, &a);
    SDL_FreeSurface(s);
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
  }

  std::filesystem::path dir_;
};

}  // namespace

TEST_F(ScreenshotTest, SaveScreenshotWritesWhatTheScreenShows) {
  frame();
  // Neither dir_ nor "sub" exists yet, so saving has to create the directories as well.
  auto file = dir_ / "sub" / "now.png";
  ASSERT_TRUE(saveScreenshot(*engine_, file));
  int w = 0, h = 0;
  EXPECT_TRUE(render_test::near(filePixel(file, 160, 90, &w, &h), Color{1, 0, 0, 1}));
  EXPECT_EQ(w, render_test::kW);
  EXPECT_EQ(h, render_test::kH);
  EXPECT_TRUE(render_test::near(filePixel(file, 5, 5), render_test::kBackground));
}

TEST_F(ScreenshotTest, ARequestedFrameIsSavedAtTheEndOfThatFrame) {
  auto file = dir_ / "frame3.png";
  render_->requestScreenshot(3, file);
  engine_->runFrames(2);
  EXPECT_FALSE(std::filesystem::exists(file));
  // Frame 3 shows the square moved away from the centre.
  engine_->find("red")->transform().setPosition({5, 0, 0});
  engine_->runFrames(1);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(render_test::near(filePixel(file, 160, 90), render_test::kBackground));
  // 5 units at 18 pixels each move the square's centre 90 pixels right.
  EXPECT_TRUE(render_test::near(filePixel(file, 160 + 90, 90), Color{1, 0, 0, 1}));
  // Removed so that a second save in the later frames would show up as a new file.
  std::filesystem::remove(file);
  engine_->runFrames(2);
  EXPECT_FALSE(std::filesystem::exists(file));  // once only
}

TEST_F(ScreenshotTest, HeadlessWithoutATargetDrawsAFullSizePicture) {
  // Undoes the 320x180 target made in SetUp.
  render_->dropOffscreen();
  auto file = dir_ / "headless.png";
  render_->requestScreenshot(1, file);
  engine_->runFrames(1);
  int w = 0, h = 0;
  // 1280x720: a world unit is 72 pixels.
  EXPECT_TRUE(render_test::near(filePixel(file, 640 + 50, 360 - 50, &w, &h), Color{1, 0, 0, 1}));
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
}

TEST_F(ScreenshotTest, AFileThatCannotBeWrittenIsReported) {
  // Drops earlier messages, so the one found below comes from this save.
  Log::clear();
  // A regular file used as a parent directory makes the path below it impossible to create.
  auto blocker = dir_ / "file";
  std::filesystem::create_directories(dir_);
  { std::ofstream(blocker) << "x"; }
  EXPECT_FALSE(saveScreenshot(*engine_, blocker / "shot.png"));
  EXPECT_TRUE(Log::contains("shot.png"));
}
