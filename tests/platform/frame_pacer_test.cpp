// Frame pacing: the rate the desktop loop holds itself to, and the pacer
// that sleeps (once per frame, never in a spin) until each frame is due.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/platform/frame_pacer.h"

using namespace engine;
using namespace std::chrono_literals;

TEST(PacingRate, FollowsTheTargetTheDisplayAndVsync) {
  struct Case {
    int target, refresh;
    bool vsync;
    double rate;
  };
  const Case cases[] = {
      {60, 60, false, 60},                         // the game's rate, slept for
      {40, 144, false, 40},  {-1, 60, false, 60},  // no target: the display's rate, not flat out
      {0, 144, false, 144},  {-1, 0, false, 60},   // a display that does not say
      {30, 60, true, 30},                          // below the display: vsync alone would go faster
      {60, 60, true, 75},                          // vsync paces; the cap only holds a driver that ignores it
      {60, 59, true, 73.75}, {120, 60, true, 75}, {-1, 0, true, 75},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(pacingRate(c.target, c.refresh, c.vsync), c.rate)
        << "target " << c.target << ", refresh " << c.refresh << (c.vsync ? ", vsync" : "");
}

namespace {

// A clock that moves only when the pacer sleeps or the test says so.
struct FakeClock {
  FramePacer::Clock::time_point t{};
  std::vector<FramePacer::Clock::duration> sleeps;
  FramePacer pacer() {
    return FramePacer([this] { return t; },
                      [this](FramePacer::Clock::duration d) {
                        sleeps.push_back(d);
                        t += d;
                      });
  }
};

}  // namespace

TEST(FramePacer, SleepsOnceForWhatIsLeftOfEachFrame) {
  FakeClock clock;
  FramePacer pacer = clock.pacer();
  pacer.wait(50);  // the first frame is spaced from the start too
  ASSERT_EQ(clock.sleeps.size(), 1u);
  EXPECT_EQ(clock.sleeps[0], 20ms);
  for (auto work : {5ms, 12ms, 19ms}) {
    clock.sleeps.clear();
    clock.t += work;
    pacer.wait(50);
    ASSERT_EQ(clock.sleeps.size(), 1u) << "work " << work.count() << " ms";
    EXPECT_EQ(clock.sleeps[0], 20ms - work);
  }
}

TEST(FramePacer, AnOversleepIsMadeUpAndAFrameFarBehindStartsAfresh) {
  FakeClock clock;
  FramePacer pacer = clock.pacer();
  pacer.wait(50);
  // The sleep ran 3 ms long: the next deadline stays where it was.
  clock.t += 3ms;
  pacer.wait(50);
  EXPECT_EQ(clock.sleeps.back(), 17ms);
  // A slow frame is not slept after, and the next one keeps the beat.
  clock.sleeps.clear();
  clock.t += 25ms;
  pacer.wait(50);
  EXPECT_TRUE(clock.sleeps.empty());
  clock.t += 5ms;
  pacer.wait(50);
  ASSERT_EQ(clock.sleeps.size(), 1u);
  EXPECT_EQ(clock.sleeps[0], 10ms);
  // Far behind (a long load): on at once, then a period from there, with no
  // burst of unslept frames to catch up.
  clock.sleeps.clear();
  clock.t += 500ms;
  pacer.wait(50);
  EXPECT_TRUE(clock.sleeps.empty());
  clock.t += 5ms;
  pacer.wait(50);
  ASSERT_EQ(clock.sleeps.size(), 1u);
  EXPECT_EQ(clock.sleeps[0], 15ms);
}

TEST(FramePacer, NoRateOrAResetWaitsNothingThenStartsAfresh) {
  FakeClock clock;
  FramePacer pacer = clock.pacer();
  pacer.wait(0);
  pacer.wait(-1);
  EXPECT_TRUE(clock.sleeps.empty());
  pacer.wait(100);
  clock.t += 4ms;
  pacer.reset();
  pacer.wait(100);
  ASSERT_EQ(clock.sleeps.size(), 2u);
  EXPECT_EQ(clock.sleeps[1], 10ms);  // a whole period from now, not 6 ms left of the old one
}

TEST(VsyncWatch, FramesFasterThanTheDisplayShowThatPresentingDoesNotWait) {
  struct Case {
    const char* what;
    int refresh;
    std::vector<double> frames;  // seconds, repeated until decided or 3 rounds
    bool waits;
  };
  const double hz60 = 1.0 / 60;
  const Case cases[] = {
      {"a refresh apart", 60, {hz60 * 1.01, hz60 * 0.99, hz60}, true},
      {"slower than the display (a heavy scene)", 60, {hz60 * 2.2, hz60 * 1.7}, true},
      {"at the cap above the refresh rate", 60, {1 / 75.0}, false},
      {"mostly early, a few slow", 60, {1 / 75.0, 1 / 75.0, 1 / 75.0, hz60 * 3}, false},
      {"early now and then only", 60, {hz60, hz60, hz60, 1 / 75.0}, true},
      {"an unknown display taken as 60 Hz", 0, {1 / 75.0}, false},
      {"a 144 Hz display synced", 144, {1 / 144.0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VsyncWatch w;
    int settledOn = 0;
    for (int i = 0; i < 3 * VsyncWatch::kFrames; ++i)
      if (w.observe(c.frames[static_cast<size_t>(i) % c.frames.size()], c.refresh)) {
        EXPECT_EQ(settledOn, 0) << "settled once";
        settledOn = i + 1;
      }
    EXPECT_EQ(w.waits(), c.waits);
    if (!c.waits) {
      EXPECT_EQ(settledOn, VsyncWatch::kFrames) << "settled on the first full round";
      EXPECT_NEAR(w.medianSeconds(), 1 / 75.0, 1e-9);
    }
  }
}
