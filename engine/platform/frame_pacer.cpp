#include "engine/platform/frame_pacer.h"

#include <thread>

namespace engine {

namespace {

constexpr int kUnknownRefreshRate = 60;
// How far above the refresh rate a vsync'd loop may go before its own cap holds it.
constexpr double kVsyncHeadroom = 1.25;

}  // namespace

double pacingRate(int targetFrameRate, int refreshRate, bool vsync) {
  const double refresh = refreshRate > 0 ? refreshRate : kUnknownRefreshRate;
  if (!vsync) return targetFrameRate > 0 ? targetFrameRate : refresh;
  // Presenting waits for the display: a target below its rate still needs
  // our pacing, one at or above it is what the display gives anyway.
  if (targetFrameRate > 0 && targetFrameRate < refresh - 1) return targetFrameRate;
  return refresh * kVsyncHeadroom;
}

FramePacer::FramePacer()
    : FramePacer([] { return Clock::now(); }, [](Clock::duration d) { std::this_thread::sleep_for(d); }) {}

FramePacer::FramePacer(NowFn now, SleepFn sleep) : now_(std::move(now)), sleep_(std::move(sleep)) {}

void FramePacer::wait(double framesPerSecond) {
  const Clock::time_point now = now_();
  if (framesPerSecond <= 0) {
    started_ = false;
    return;
  }
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond));
  if (!started_) {
    next_ = now + period;
    started_ = true;
  } else if (now > next_ + period) {
    next_ = now;  // far behind: this frame goes at once and the beat starts from it
  }
  if (now < next_) sleep_(next_ - now);
  next_ += period;
}

}  // namespace engine
