#include "engine/platform/frame_pacer.h"

#include <algorithm>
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

bool VsyncWatch::observe(double seconds, int refreshRate) {
  if (!waits_ || !(seconds > 0)) return false;
  const double refresh = refreshRate > 0 ? refreshRate : kUnknownRefreshRate;
  periods_.push_back(seconds * refresh);
  if (periods_.size() < static_cast<size_t>(kFrames)) return false;
  std::vector<double> sorted = periods_;
  std::nth_element(sorted.begin(), sorted.begin() + kFrames / 2, sorted.end());
  const double median = sorted[kFrames / 2];
  periods_.clear();
  if (median >= kSooner) return false;  // a refresh apart or slower: it waits (or the frames are slow)
  waits_ = false;
  median_ = median / refresh;
  return true;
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
