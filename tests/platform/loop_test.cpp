// The two loops: the headless loop's frame count and quitting; the desktop
// loop with a real window (on SDL's dummy video driver unless told
// otherwise): its frame limit, quitting on close, pacing to the target frame
// rate, pausing while the window has lost focus, full screen on F11, events
// handed to the sink, and screenshots of the window.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <tuple>
#include <unistd.h>

#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/platform/desktop.h"
#include "engine/platform/focus_pause.h"
#include "engine/render/camera.h"
#include "engine/render/render.h"

using namespace engine;

namespace {

EngineOptions windowed() {
  EngineOptions o;
  o.headless = false;
  o.echoLog = false;
  return o;
}

// Runs a callback at the start of chosen frames (from the component's update).
struct FrameHook : Component {
  std::function<void(int64_t)> fn;
  void onUpdate() override {
    if (fn) fn(time().frameCount);
  }
};

class LoopTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // A window without a display (and without the leaks of display drivers
    // under the sanitizers); SDL_VIDEODRIVER set outside wins.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
  }
  void SetUp() override { engine_ = std::make_unique<Engine>(windowed()); }
  void TearDown() override { setEventSink([](Engine& e, const SDL_Event& ev) { (void)e, (void)ev; }); }
  FrameHook& hook(std::function<void(int64_t)> fn) {
    auto& h = engine_->createObject("Hook").addComponent<FrameHook>();
    h.fn = std::move(fn);
    return h;
  }
  static void push(uint8_t windowEvent) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = windowEvent;
    SDL_PushEvent(&ev);
  }
  std::unique_ptr<Engine> engine_;
};

}  // namespace

TEST(HeadlessLoopTest, RunsTheFramesAskedForOrUntilTheGameQuits) {
  EngineOptions o;
  o.echoLog = false;
  Engine e(o);
  EXPECT_EQ(runHeadless(e, 7), 0);
  EXPECT_EQ(e.time().frameCount, 7);
  EXPECT_NEAR(e.time().unscaledTime, 7.0 / 60, 1e-6);
  EXPECT_EQ(runHeadless(e, 0), 0);
  EXPECT_EQ(e.time().frameCount, 7);
  auto& h = e.createObject("Quitter").addComponent<FrameHook>();
  h.fn = [&](int64_t f) {
    if (f == 12) e.quit();
  };
  EXPECT_EQ(runHeadless(e, -1), 0);  // until the game quits
  EXPECT_EQ(e.time().frameCount, 12);
}

TEST_F(LoopTest, TheWindowRunsTheFrameLimitAndIsDrawnInto) {
  DesktopOptions d;
  d.maxFrames = 5;
  d.width = 400;
  d.height = 300;
  int seenW = 0;
  hook([&](int64_t) { seenW = Render::of(*engine_)->width(); });
  EXPECT_EQ(runDesktop(*engine_, d), 0);
  EXPECT_EQ(engine_->time().frameCount, 5);
  EXPECT_EQ(seenW, 400);
  EXPECT_FALSE(Render::of(*engine_)->hasTarget());  // the window is gone again
}

TEST_F(LoopTest, ClosingTheWindowOrQuittingEndsTheLoop) {
  DesktopOptions d;
  d.maxFrames = 500;
  hook([&](int64_t f) {
    if (f == 4) push(SDL_WINDOWEVENT_CLOSE);
  });
  EXPECT_EQ(runDesktop(*engine_, d), 0);
  EXPECT_EQ(engine_->time().frameCount, 4);
  Engine other(windowed());
  auto& h = other.createObject("Quitter").addComponent<FrameHook>();
  h.fn = [&](int64_t f) {
    if (f == 3) other.quit();
  };
  EXPECT_EQ(runDesktop(other, d), 0);
  EXPECT_EQ(other.time().frameCount, 3);
}

TEST_F(LoopTest, TheTargetFrameRateSpacesTheFrames) {
  engine_->time().targetFrameRate = 40;
  DesktopOptions d;
  d.maxFrames = 9;
  uint64_t first = 0, last = 0;
  hook([&](int64_t f) {
    if (f == 1) first = SDL_GetTicks64();
    last = SDL_GetTicks64();
  });
  runDesktop(*engine_, d);
  // Eight gaps of 25 ms at least (a little slack for the timer's rounding).
  EXPECT_GE(last - first, 8u * 25u - 4u);
  // Frame times follow the pacing too.
  EXPECT_GE(engine_->time().unscaledTime, 8 * 0.025 - 0.004);
}

TEST_F(LoopTest, LosingFocusPausesTheGame) {
  DesktopOptions d;
  d.maxFrames = 6;
  int64_t frameWhenRegained = -1;
  setEventSink([&](Engine& e, const SDL_Event& ev) {
    if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
      frameWhenRegained = e.time().frameCount;
  });
  hook([&](int64_t f) {
    if (f != 3) return;
    push(SDL_WINDOWEVENT_FOCUS_LOST);
    // The focus comes back after 300 ms, from a timer.
    SDL_AddTimer(
        300,
        [](Uint32, void*) -> Uint32 {
          push(SDL_WINDOWEVENT_FOCUS_GAINED);
          return 0;
        },
        nullptr);
  });
  uint64_t start = SDL_GetTicks64();
  SDL_InitSubSystem(SDL_INIT_TIMER);
  runDesktop(*engine_, d);
  EXPECT_GE(SDL_GetTicks64() - start, 300u);
  // No frame ran while the focus was away, and the pause did not reach the
  // game's clock as one long frame.
  EXPECT_EQ(frameWhenRegained, 3);
  EXPECT_EQ(engine_->time().frameCount, 6);
  EXPECT_LT(engine_->time().unscaledTime, 0.25);
}

// A component with a pause page or without one, counting the calls it gets.
struct PausePageOwner : Component, PausesOnFocusLoss {
  bool hasPage = true;
  int asked = 0;
  bool pauseForFocusLoss() override {
    ++asked;
    if (!hasPage) return false;
    engine().setTimeScale(0);
    return true;
  }
};

TEST_F(LoopTest, LosingFocusAsksTheSceneToPauseOncePerLoss) {
  struct Case {
    const char* what;
    bool firstHasPage, secondHasPage;
    float scaleBefore;
    int firstAsked, secondAsked;
    float scaleAfter;
  };
  const Case cases[] = {
      {"the first page owner pauses, the next is not asked", true, true, 1, 2, 0, 0},
      {"one without a page passes the call on", false, true, 1, 2, 2, 0},
      {"without a page the game runs on once the focus is back", false, false, 1, 2, 2, 1},
      {"a game already stopped is left alone", true, true, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine_ = std::make_unique<Engine>(windowed());
    auto& first = engine_->createObject("First").addComponent<PausePageOwner>();
    first.hasPage = c.firstHasPage;
    auto& second = engine_->createObject("Second").addComponent<PausePageOwner>();
    second.hasPage = c.secondHasPage;
    engine_->setTimeScale(c.scaleBefore);
    hook([&](int64_t f) {
      if (f != 2 && f != 4) return;
      if (f == 4 && c.scaleBefore > 0) engine_->setTimeScale(1);  // the player resumed
      // The focus leaves and comes back within one batch of events: still one loss.
      push(SDL_WINDOWEVENT_FOCUS_LOST);
      push(SDL_WINDOWEVENT_MINIMIZED);
      push(SDL_WINDOWEVENT_RESTORED);
      push(SDL_WINDOWEVENT_FOCUS_GAINED);
    });
    DesktopOptions d;
    d.maxFrames = 6;
    runDesktop(*engine_, d);
    EXPECT_EQ(first.asked, c.firstAsked);
    EXPECT_EQ(second.asked, c.secondAsked);
    EXPECT_EQ(engine_->timeScale(), c.scaleAfter);
    EXPECT_EQ(engine_->time().frameCount, 6);
  }
}

TEST(WindowFit, TheWindowFitsTheUsableAreaWithItsShapeKept) {
  struct Case {
    const char* what;
    WindowPlace usable;
    WindowFrame frame;
    WindowPlace wanted;
    bool keepPosition;
    WindowPlace expected;
  };
  const WindowFrame none{}, titled{30, 2, 2, 2};
  const Case cases[] = {
      {"fits: as wanted, centred", {0, 0, 1920, 1080}, none, {0, 0, 1280, 720}, false, {320, 180, 1280, 720}},
      {"a tall screen: as wide as it is", {0, 0, 800, 1280}, none, {0, 0, 1280, 720}, false, {0, 415, 800, 450}},
      {"the frame counts", {0, 0, 800, 1280}, titled, {0, 0, 1280, 720}, false, {2, 430, 796, 447}},
      {"a panel above: below it", {0, 40, 1280, 680}, none, {0, 0, 1280, 720}, false, {36, 40, 1208, 680}},
      {"a kept place inside stays", {0, 0, 1920, 1080}, titled, {100, 200, 800, 450}, true, {100, 200, 800, 450}},
      {"a kept place off the left is moved in",
       {0, 0, 800, 1280},
       none,
       {-240, 300, 640, 360},
       true,
       {0, 300, 640, 360}},
      {"off the bottom right, with its frame",
       {0, 0, 1920, 1080},
       titled,
       {1800, 1000, 640, 360},
       true,
       {1278, 718, 640, 360}},
      {"a second display", {1920, 32, 1080, 1888}, none, {0, 0, 1280, 720}, false, {1920, 672, 1080, 607}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WindowPlace p = fitWindow(c.usable, c.frame, c.wanted, c.keepPosition);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
    EXPECT_EQ(p.w, c.expected.w);
    EXPECT_EQ(p.h, c.expected.h);
  }
}

TEST_F(LoopTest, TheWindowKeepsItsPlaceAndFullScreenFromRunToRun) {
  SDL_Rect display{};
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  Prefs& prefs = engine_->prefs();
  FrameHook& look = hook(nullptr);
  auto runAndLook = [&](DesktopOptions d) {
    d.maxFrames = 3;
    int w = 0, h = 0, frame = 0;
    Uint32 flags = 0;
    look.fn = [&](int64_t) {
      if (++frame != 2) return;
      SDL_GetWindowSize(Render::of(*engine_)->window(), &w, &h);
      flags = SDL_GetWindowFlags(Render::of(*engine_)->window());
    };
    runDesktop(*engine_, d);
    look.fn = nullptr;
    return std::tuple{w, h, (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0};
  };

  DesktopOptions first;
  first.width = 500;
  first.height = 400;
  EXPECT_EQ(runAndLook(first), std::tuple(500, 400, false));
  EXPECT_EQ(prefs.getInt(kWindowWidthKey), 500);
  EXPECT_EQ(prefs.getInt(kWindowHeightKey), 400);
  EXPECT_EQ(prefs.getInt(kWindowFullScreenKey, -1), 0);
  EXPECT_FALSE(prefs.dirty()) << "saved";

  // The stored size wins over the default one, and full screen comes back.
  prefs.setInt(kWindowWidthKey, 600);
  prefs.setInt(kWindowHeightKey, 300);
  prefs.setInt(kWindowFullScreenKey, 1);
  auto [w, h, full] = runAndLook(DesktopOptions{});
  EXPECT_TRUE(full);
  EXPECT_EQ(prefs.getInt(kWindowWidthKey), 600) << "the size out of full screen is kept";
  EXPECT_EQ(prefs.getInt(kWindowFullScreenKey), 1);

  // A stored size too big for this display is fitted to it.
  prefs.setInt(kWindowWidthKey, display.w * 2);
  prefs.setInt(kWindowHeightKey, display.w);
  prefs.setInt(kWindowFullScreenKey, 0);
  std::tie(w, h, full) = runAndLook(DesktopOptions{});
  EXPECT_FALSE(full);
  EXPECT_EQ(w, display.w);
  EXPECT_EQ(h, display.w / 2);

  // A size named on the command line wins over the stored one.
  DesktopOptions named;
  named.width = 320;
  named.height = 240;
  named.sizeGiven = true;
  EXPECT_EQ(runAndLook(named), std::tuple(320, 240, false));
}

TEST_F(LoopTest, EveryEventReachesTheSinkAndF11TogglesFullScreen) {
  DesktopOptions d;
  d.maxFrames = 4;
  int keys = 0;
  Uint32 flagsAfter = 0;
  setEventSink([&](Engine&, const SDL_Event& ev) {
    if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_F11) ++keys;
  });
  hook([&](int64_t f) {
    if (f == 2) {
      SDL_Event ev{};
      ev.type = SDL_KEYDOWN;
      ev.key.keysym.sym = SDLK_F11;
      ev.key.keysym.scancode = SDL_SCANCODE_F11;
      SDL_PushEvent(&ev);
    }
    if (f == 4) flagsAfter = SDL_GetWindowFlags(Render::of(*engine_)->window());
  });
  runDesktop(*engine_, d);
  EXPECT_EQ(keys, 1);
  EXPECT_EQ(flagsAfter & SDL_WINDOW_FULLSCREEN_DESKTOP, static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
}

TEST_F(LoopTest, AScreenshotOfTheWindowIsSavedAtItsFrame) {
  auto file = std::filesystem::temp_directory_path() / ("window_shot_" + std::to_string(::getpid()) + ".png");
  std::filesystem::remove(file);
  DesktopOptions d;
  d.maxFrames = 3;
  d.width = 400;
  d.height = 300;
  d.screenshotFrame = 2;
  d.screenshotFile = file;
  runDesktop(*engine_, d);
  SDL_Surface* s = IMG_Load(file.string().c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  EXPECT_EQ(s->w, 400);
  EXPECT_EQ(s->h, 300);
  SDL_FreeSurface(s);
  std::filesystem::remove(file);
}

TEST_F(LoopTest, DrawingFollowsTheWindowWhenItIsResized) {
  DesktopOptions d;
  d.maxFrames = 5;
  int widthAfter = 0, heightAfter = 0;
  hook([&](int64_t f) {
    Render* r = Render::of(*engine_);
    if (f == 2) SDL_SetWindowSize(r->window(), 800, 1280);
    if (f == 5) widthAfter = r->width(), heightAfter = r->height();
  });
  runDesktop(*engine_, d);
  EXPECT_EQ(widthAfter, 800);
  EXPECT_EQ(heightAfter, 1280);
}

TEST_F(LoopTest, AStillWindowIsDrawnOnceAndAgainWhenUncoveredOrChanged) {
  auto file = std::filesystem::temp_directory_path() / ("still_shot_" + std::to_string(::getpid()) + ".png");
  std::filesystem::remove(file);
  auto& camObject = engine_->createObject("Main Camera");
  auto& cam = camObject.addComponent<Camera>();
  cam.backgroundColor = Color{1, 0, 0, 1};
  DesktopOptions d;
  d.maxFrames = 8;
  d.width = 200;
  d.height = 100;
  d.screenshotFrame = 3;  // a frame that looked like the one before
  d.screenshotFile = file;
  hook([&](int64_t f) {
    if (f == 4) push(SDL_WINDOWEVENT_EXPOSED);  // seen at the start of frame 5
    if (f == 6) cam.backgroundColor = Color{0, 0, 1, 1};
  });
  runDesktop(*engine_, d);
  const Render::FrameStats& stats = Render::of(*engine_)->frameStats();
  EXPECT_EQ(stats.drawn, 3);  // the first frame, the one after the exposure, the blue one
  EXPECT_EQ(stats.skipped, 5);
  SDL_Surface* s = IMG_Load(file.string().c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  ASSERT_NE(argb, nullptr);
  uint8_t r = 0, g = 0, b = 0;
  SDL_GetRGB(static_cast<const uint32_t*>(argb->pixels)[50 * argb->pitch / 4 + 100], argb->format, &r, &g, &b);
  EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(uint8_t{255}, uint8_t{0}, uint8_t{0}));
  SDL_FreeSurface(argb);
  SDL_FreeSurface(s);
  std::filesystem::remove(file);
}
