// Sums the voices that sound into the device's buffer. Every change of a
// voice's level (its start, a fade's step, a pause, a stop) is ramped over a
// few milliseconds, so nothing starts, stops or steps with a click; and the
// sum goes through a limiter, so voices that pile up are turned down rather
// than clipped at full scale. Called from the device's thread and the game's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class Mixer {
public:
  // A clip's samples in the output's format: 16-bit, interleaved at the
  // output's channel count, at its rate.
  using Samples = std::shared_ptr<const std::vector<int16_t>>;

  // How long a level change takes to be heard in full.
  static constexpr double kRampSeconds = 0.005;
  // The limiter keeps the sum at or below this (about -1 dBFS) ...
  static constexpr float kCeiling = 0.89f;
  // ... and gives back what it took over this time once the peak has passed.
  static constexpr double kReleaseSeconds = 0.08;

  Mixer(int rate, int channels, int maxVoices = 32);

  int rate() const { return rate_; }
  int channels() const { return channels_; }

  // Starts `samples` at `volume` (0 to 1); the voice's id, or -1 when every
  // voice is taken or there is nothing to play.
  int play(Samples samples, float volume, bool loop);
  void setVolume(int voice, float volume);
  // Goes out over the ramp and is gone.
  void halt(int voice);
  // Goes out over the ramp and holds its place; comes back in from it.
  void pause(int voice, bool paused);
  // True until the voice has played its last sample or gone out.
  bool busy(int voice) const;
  int voices() const;

  // Fills `frames` frames of `out` (frames x channels samples) with the sum.
  void mix(int16_t* out, size_t frames);

private:
  struct Voice {
    int id = 0;
    Samples samples;
    size_t at = 0;     // the next sample to play
    float gain = 0;    // where the level stands now
    float volume = 1;  // where it is going
    bool loop = false;
    bool paused = false;
    bool stopping = false;
  };
  Voice* find(int voice);
  const Voice* find(int voice) const;

  const int rate_;
  const int channels_;
  const size_t maxVoices_;
  const float step_;     // the most a level moves per frame
  const float release_;  // the limiter's share of the way back per frame
  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<float> sum_;
  float limit_ = 1;  // the limiter's gain now
  int next_ = 1;
};

}  // namespace engine
