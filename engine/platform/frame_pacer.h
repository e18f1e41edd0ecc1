// Spaces the desktop loop's frames. The loop sleeps until the next frame is
// due instead of spinning, so a paced game leaves the processor to the rest
// of the desktop; how fast it goes depends on the game's target frame rate,
// the display's refresh rate and whether the renderer waits for the display.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

namespace engine {

// Frames per second the loop holds itself to, or 0 for no pacing of its own.
// A target the game asks for is kept; with no target the display's refresh
// rate is (60 when unknown). When presenting already waits for the display
// (vsync), the loop only caps a little above the refresh rate, so that a
// driver that ignores vsync still cannot run the processor flat out.
double pacingRate(int targetFrameRate, int refreshRate, bool vsync);

// Tells from the frames' beat whether presenting really waits for the
// display. A renderer may take the vsync flag from a driver that ignores it
// (Mesa under Xvfb, a driver set to never sync): the loop then runs at the cap
// a little above the refresh rate instead of at it. Frames that keep coming
// faster than the display refreshes show that presenting does not wait.
class VsyncWatch {
public:
  // Decides over this many frames.
  static constexpr int kFrames = 60;
  // Frames that come, at the median, this much sooner than a refresh apart.
  static constexpr double kSooner = 0.9;

  // The time one frame took, presenting included, on a display refreshing
  // `refreshRate` times a second (0: unknown, taken as 60). Returns true on
  // the frame that settles that presenting does not wait.
  bool observe(double seconds, int refreshRate);
  // True until the frames have shown otherwise.
  bool waits() const { return waits_; }
  // The median frame time of the frames that settled it (0 before).
  double medianSeconds() const { return median_; }

private:
  std::vector<double> periods_;  // each frame's time in refreshes
  bool waits_ = true;
  double median_ = 0;
};

class FramePacer {
public:
  using Clock = std::chrono::steady_clock;
  using NowFn = std::function<Clock::time_point()>;
  using SleepFn = std::function<void(Clock::duration)>;

  // On the real clock, sleeping the thread.
  FramePacer();
  // On a given clock and sleep (tests).
  FramePacer(NowFn now, SleepFn sleep);

  // Returns when the next frame at `framesPerSecond` is due, sleeping once
  // for what is left; 0 or less returns at once. Deadlines follow one
  // another a period apart (the first a period after the first call), so an
  // oversleep or a slow frame is made up by the next one; a loop that fell
  // more than a frame behind goes on at once and keeps the beat from there,
  // without hurrying to catch up.
  void wait(double framesPerSecond);
  // Forgets the beat (after a pause): the next wait is a whole period.
  void reset() { started_ = false; }

private:
  NowFn now_;
  SleepFn sleep_;
  Clock::time_point next_{};
  bool started_ = false;
};

}  // namespace engine
