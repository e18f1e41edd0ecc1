// A window drawn in software into its own pixels (SDL's dummy video driver
// gives a window such pixels): a change is drawn and presented only where
// it is, and the window then holds exactly the frame a whole drawing
// gives; a window uncovered or resized is drawn whole. And which way a
// window is drawn, from the GL driver's name and what the player asks.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/platform/desktop.h"
#include "engine/render/render.h"
#include "render_fixture.h"

using namespace engine;

namespace {

const Color kRed{1, 0, 0, 1};

class WindowPixelsTest : public render_test::RenderFixture {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    RenderFixture::SetUp();
    window_ = SDL_CreateWindow("pixels", 0, 0, render_test::kW, render_test::kH, 0);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    ASSERT_TRUE(render_->attachWindow(window_, false, WindowPath::Software));
    camera();
    box_ = &square("Box", {0, 0, 0}, kRed);
    render_->addOverlay([this](Painter& p) { p.drawText(label_, {4, 4, 200, 20}, TextStyle{12, Color::white()}); });
  }
  void TearDown() override {
    render_->detachWindow();
    engine_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  // Pixels of the window that differ from the frame drawn whole into a picture of its own.
  int differingFromWhole() {
    SDL_Surface* whole = render_->drawToSurface();
    SDL_Surface* shown = SDL_ConvertSurfaceFormat(SDL_GetWindowSurface(window_), SDL_PIXELFORMAT_ARGB8888, 0);
    EXPECT_TRUE(whole && shown);
    if (!whole || !shown) return -1;
    EXPECT_EQ(whole->w, shown->w);
    EXPECT_EQ(whole->h, shown->h);
    int n = 0;
    for (int y = 0; y < std::min(whole->h, shown->h); ++y)
      for (int x = 0; x < std::min(whole->w, shown->w); ++x) {
        const Uint32 a = static_cast<Uint32*>(whole->pixels)[y * whole->pitch / 4 + x] & 0xffffff;
        const Uint32 b = static_cast<Uint32*>(shown->pixels)[y * shown->pitch / 4 + x] & 0xffffff;
        n += a != b;
      }
    SDL_FreeSurface(whole);
    SDL_FreeSurface(shown);
    return n;
  }
  // What else may have written the window's pixels (another window over it).
  void spoilWindow() {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 0, 255));
  }
  const Render::FrameStats& stats() const { return render_->frameStats(); }

  SDL_Window* window_ = nullptr;
  SpriteRenderer* box_ = nullptr;
  std::string label_ = "Score 10";
};

}  // namespace

TEST_F(WindowPixelsTest, AChangeIsDrawnAndPresentedOnlyWhereItIs) {
  EXPECT_TRUE(render_->drawsWindowPixels());
  EXPECT_EQ(render_->driver(), "software");
  frame();
  ASSERT_EQ(stats().drawn, 1);
  EXPECT_EQ(stats().partial, 0);  // the first frame is drawn whole
  const double whole = static_cast<double>(render_test::kW) * render_test::kH;
  EXPECT_DOUBLE_EQ(stats().presentedPixels, whole);
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"moved",
       [&] {
         box_->transform().setPosition({2, 1, 0});
       }},
      {"recoloured",
       [&] {
         box_->color = Color{0, 1, 0, 1};
       }},
      {"text changed", [&] { label_ = "Score 11"; }},
      {"switched off", [&] { box_->setEnabled(false); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const auto before = stats();
    s.change();
    frame();
    EXPECT_EQ(stats().drawn, before.drawn + 1);
    EXPECT_EQ(stats().partial, before.partial + 1);
    const double presented = stats().presentedPixels - before.presentedPixels;
    EXPECT_GT(presented, 0);
    EXPECT_LT(presented, whole / 3);
    EXPECT_EQ(differingFromWhole(), 0);
  }
}

TEST_F(WindowPixelsTest, AnUncoveredOrResizedWindowIsDrawnWhole) {
  frame();
  frame();
  ASSERT_EQ(stats().drawn, 1);
  spoilWindow();
  render_->redrawNextFrame();  // what the desktop loop asks when the window is uncovered
  frame();
  EXPECT_EQ(stats().drawn, 2);
  EXPECT_EQ(stats().partial, 0);
  EXPECT_EQ(differingFromWhole(), 0);

  // A small change with a new size: the old pixels are gone, all is drawn.
  box_->transform().setPosition({1, 0, 0});
  SDL_SetWindowSize(window_, 400, 200);
  spoilWindow();
  frame();
  EXPECT_EQ(stats().drawn, 3);
  EXPECT_EQ(stats().partial, 0);
  EXPECT_EQ(render_->width(), 400);
  EXPECT_EQ(differingFromWhole(), 0);

  // And the next small change is drawn where it is again.
  box_->transform().setPosition({2, 0, 0});
  frame();
  EXPECT_EQ(stats().partial, 1);
  EXPECT_EQ(differingFromWhole(), 0);
}

TEST(WindowPath, ChosenFromTheGlDriversNameUnlessAsked) {
  struct Case {
    const char* glRenderer;
    bool cpu;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa X11 swrast", true},
      {"Software Rasterizer", true},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"", false},  // no GL could be asked: the accelerated renderer is tried
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glRenderer);
    EXPECT_EQ(cpuRasteriser(c.glRenderer), c.cpu);
    EXPECT_EQ(chooseWindowPath(WindowPath::Auto, c.glRenderer), c.cpu ? WindowPath::Software : WindowPath::Accelerated);
    EXPECT_EQ(chooseWindowPath(WindowPath::Software, c.glRenderer), WindowPath::Software);
    EXPECT_EQ(chooseWindowPath(WindowPath::Accelerated, c.glRenderer), WindowPath::Accelerated);
  }
}

TEST(WindowPath, AskedByOptionThenByTheEnvironment) {
  struct Case {
    WindowPath option;
    const char* gameEnv;  // GAME_WINDOW_RENDERER, null: unset
    const char* sdlEnv;   // SDL_RENDER_DRIVER, null: unset
    WindowPath asked;
  };
  const Case cases[] = {
      {WindowPath::Auto, nullptr, nullptr, WindowPath::Auto},
      {WindowPath::Auto, "software", nullptr, WindowPath::Software},
      {WindowPath::Auto, "Accelerated", "software", WindowPath::Accelerated},
      {WindowPath::Auto, "auto", "software", WindowPath::Auto},
      {WindowPath::Auto, "fast please", "software", WindowPath::Software},  // not understood: passed over
      {WindowPath::Auto, nullptr, "software", WindowPath::Software},
      {WindowPath::Auto, nullptr, "opengl", WindowPath::Accelerated},
      {WindowPath::Software, "accelerated", "opengl", WindowPath::Software},
      {WindowPath::Accelerated, "software", nullptr, WindowPath::Accelerated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gameEnv ? c.gameEnv : "-") + " / " + (c.sdlEnv ? c.sdlEnv : "-"));
    if (c.gameEnv) setenv("GAME_WINDOW_RENDERER", c.gameEnv, 1);
    else unsetenv("GAME_WINDOW_RENDERER");
    if (c.sdlEnv) setenv("SDL_RENDER_DRIVER", c.sdlEnv, 1);
    else unsetenv("SDL_RENDER_DRIVER");
    EXPECT_EQ(askedWindowPath(c.option), c.asked);
  }
  unsetenv("GAME_WINDOW_RENDERER");
  unsetenv("SDL_RENDER_DRIVER");
  WindowPath p = WindowPath::Auto;
  EXPECT_FALSE(windowPathNamed("gpu", p));
  EXPECT_TRUE(windowPathNamed("SOFTWARE", p));
  EXPECT_EQ(p, WindowPath::Software);
}
