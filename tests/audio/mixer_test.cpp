// The device's mixer: level changes ramp instead of stepping (no clicks), a
// sum that would pass full scale is limited instead of clipped, and loops join
// without a gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/audio/mixer.h"

using namespace engine;

namespace {

constexpr int kRate = 22050;
// Frames a full swing of the level takes.
const size_t kRamp = static_cast<size_t>(std::ceil(Mixer::kRampSeconds * kRate));

Mixer::Samples constant(int16_t value, size_t frames, int channels = 1) {
  return std::make_shared<const std::vector<int16_t>>(frames * channels, value);
}

std::vector<int16_t> run(Mixer& m, size_t frames) {
  std::vector<int16_t> out(frames * static_cast<size_t>(m.channels()));
  m.mix(out.data(), frames);
  return out;
}

int largestStep(const std::vector<int16_t>& s, int16_t before) {
  int step = std::abs(s.front() - before);
  for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
  return step;
}

}  // namespace

TEST(Mixer, EveryLevelChangeIsRampedNotStepped) {
  constexpr int16_t kLevel = 16000;  // well under the limiter's ceiling
  // The most one frame may move on a steady tone: a full swing over the ramp.
  const int kMostPerFrame = static_cast<int>(kLevel / (Mixer::kRampSeconds * kRate)) + 2;
  struct Case {
    const char* what;
    std::function<void(Mixer&, int)> change;
    int16_t after;   // the level once the ramp is over
    bool stillBusy;  // the voice is there afterwards
  };
  const Case cases[] = {
      {"stopped", [](Mixer& m, int v) { m.halt(v); }, 0, false},
      {"paused", [](Mixer& m, int v) { m.pause(v, true); }, 0, true},
      {"turned down", [](Mixer& m, int v) { m.setVolume(v, 0.25f); }, kLevel / 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mixer m(kRate, 1);
    const int voice = m.play(constant(kLevel, kRate), 1.0f, true);
    ASSERT_GE(voice, 0);
    // It comes in over the ramp, from silence.
    auto start = run(m, 3 * kRamp);
    EXPECT_LE(largestStep(start, 0), kMostPerFrame);
    EXPECT_EQ(start.back(), kLevel);
    c.change(m, voice);
    auto change = run(m, 3 * kRamp);
    EXPECT_LE(largestStep(change, start.back()), kMostPerFrame);
    EXPECT_NEAR(change.back(), c.after, 1);
    EXPECT_GT(std::abs(change.front() - c.after), kLevel / 2) << "the change is heard at once, not later";
    EXPECT_EQ(m.busy(voice), c.stillBusy);
  }
}

TEST(Mixer, APausedVoiceHoldsItsPlace) {
  // Samples that count up: where the voice resumes shows where it was held.
  std::vector<int16_t> ramp(kRate);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i % 20000);
  Mixer m(kRate, 1);
  const int voice = m.play(std::make_shared<const std::vector<int16_t>>(ramp), 1.0f, false);
  run(m, 1000);
  m.pause(voice, true);
  run(m, 4 * kRamp);
  const size_t heldAt = 1000 + kRamp;  // it goes on playing while it goes out
  auto silent = run(m, 500);
  EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t s) { return s == 0; }));
  m.pause(voice, false);
  auto back = run(m, 2 * kRamp);
  EXPECT_NEAR(back.back(), ramp[heldAt + 2 * kRamp - 1], 2.0 + 2.0 * kRamp);
}

TEST(Mixer, ASumPastFullScaleIsLimitedNotClippedAndAQuietOneIsLeftAlone) {
  const int ceiling = static_cast<int>(Mixer::kCeiling * 32768) + 1;
  Mixer m(kRate, 2);
  // Alone and under the ceiling, a voice comes out as it is (once it is in).
  const int quiet = m.play(constant(12000, kRate, 2), 1.0f, true);
  auto alone = run(m, 2 * kRamp);
  EXPECT_EQ(alone.back(), 12000);
  // Three loud voices on top would sum to twice full scale.
  std::vector<int> loud;
  for (int i = 0; i < 3; ++i) loud.push_back(m.play(constant(18000, kRate, 2), 1.0f, true));
  auto piled = run(m, kRate / 4);
  for (int16_t s : piled) ASSERT_LE(std::abs(static_cast<int>(s)), ceiling);
  EXPECT_GE(piled.back(), ceiling - 2) << "the limiter turns the sum down to the ceiling, not further";
  // The loud ones gone, the quiet one comes back to its own level.
  for (int v : loud) m.halt(v);
  run(m, static_cast<size_t>(8 * Mixer::kReleaseSeconds * kRate));
  auto after = run(m, 100);
  EXPECT_NEAR(after.back(), 12000, 12000 * 0.01);
  EXPECT_TRUE(m.busy(quiet));
}

TEST(Mixer, ALoopJoinsWithoutAGapAndAClipEndsOnItsLastSample) {
  std::vector<int16_t> clip(100);
  for (size_t i = 0; i < clip.size(); ++i) clip[i] = static_cast<int16_t>(1000 + 50 * i);
  auto samples = std::make_shared<const std::vector<int16_t>>(clip);
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    Mixer m(kRate, 1);
    const int voice = m.play(samples, 1.0f, loop);
    auto out = run(m, 350);
    // Past the start's ramp every frame is the clip's, round after round.
    for (size_t f = kRamp; f < out.size(); ++f) {
      const int16_t want = loop || f < clip.size() ? clip[f % clip.size()] : 0;
      ASSERT_EQ(out[f], want) << "frame " << f;
    }
    EXPECT_EQ(m.busy(voice), loop);
  }
}

TEST(Mixer, TakesNoMoreVoicesThanItHasAndNothingEmpty) {
  Mixer m(kRate, 2, 2);
  EXPECT_GE(m.play(constant(100, 10, 2), 1.0f, false), 0);
  EXPECT_GE(m.play(constant(100, 10, 2), 1.0f, false), 0);
  EXPECT_EQ(m.play(constant(100, 10, 2), 1.0f, false), -1);
  EXPECT_EQ(m.voices(), 2);
  run(m, 20);
  EXPECT_EQ(m.voices(), 0) << "finished voices give their place back";
  EXPECT_EQ(m.play(nullptr, 1.0f, false), -1);
  EXPECT_EQ(m.play(std::make_shared<const std::vector<int16_t>>(1, int16_t{5}), 1.0f, true), -1)
      << "half a stereo frame is no sound";
}
