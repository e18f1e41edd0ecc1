/*
 * Keeps the playing voices in one list behind a mutex. play() adds a voice, while setVolume(),
 * halt() and pause() only change what a voice is heading for; mix() does the moving. For each
 * buffer mix() steps the gains frame by frame, adds the scaled samples into a float sum, drops the
 * voices that are done, then limits the sum and converts it to 16 bits. Callers hold a voice by
 * its id, and a change to an id that is gone does nothing.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

// At 48000 Hz the ramp is 0.005 x 48000 = 240 frames, so step_ is 1/240 per frame. The inner max
// keeps the ramp at one frame or more at very low rates.
Mixer::Mixer(int rate, int channels, int maxVoices)
    : rate_(std::max(rate, 1)),
      channels_(std::max(channels, 1)),
      maxVoices_(static_cast<size_t>(std::max(maxVoices, 1))),
      step_(static_cast<float>(1.0 / std::max(1.0, kRampSeconds * rate_))),
      release_(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * rate_)))) {}

Mixer::Voice* Mixer::find(int voice) {
  for (auto& v : voices_)
    if (v.id == voice) return &v;
  return nullptr;
}

const Mixer::Voice* Mixer::find(int voice) const {
  for (auto& v : voices_)
    if (v.id == voice) return &v;
  return nullptr;
}

int Mixer::play(Samples samples, float volume, bool loop) {
  // Whole frames only: a stray sample would swap the channels on every loop.
  if (!samples || samples->size() < static_cast<size_t>(channels_)) return -1;
  std::lock_guard lock(mutex_);
  if (voices_.size() >= maxVoices_) return -1;
  Voice v;
  v.id = next_++;
  if (next_ <= 0) next_ = 1;
  v.samples = std::move(samples);
  v.volume = std::clamp(volume, 0.0f, 1.0f);
  v.loop = loop;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void Mixer::setVolume(int voice, float volume) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(voice)) v->volume = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::halt(int voice) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(voice)) v->stopping = true;
}

void Mixer::pause(int voice, bool paused) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(voice)) v->paused = paused;
}

bool Mixer::busy(int voice) const {
  std::lock_guard lock(mutex_);
  return find(voice) != nullptr;
}

int Mixer::voices() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(voices_.size());
}

void Mixer::mix(int16_t* out, size_t frames) {
  const size_t ch = static_cast<size_t>(channels_);
  sum_.assign(frames * ch, 0.0f);
  std::lock_guard lock(mutex_);
  for (auto& v : voices_) {
    const std::vector<int16_t>& s = *v.samples;
    const size_t length = s.size() - s.size() % ch;
    for (size_t f = 0; f < frames; ++f) {
      const float target = v.stopping || v.paused ? 0.0f : v.volume;
      if (v.gain < target) v.gain = std::min(target, v.gain + step_);
      else if (v.gain > target) v.gain = std::max(target, v.gain - step_);
      // Tested before a sample is read, so a faded-out voice adds nothing more and a paused one
      // resumes at the same frame.
      if (v.stopping && v.gain <= 0) break;
      if (v.paused && v.gain <= 0) break;  // held in place
      if (v.at >= length) {
        if (!v.loop) break;
        v.at = 0;
      }
      for (size_t c = 0; c < ch; ++c) sum_[f * ch + c] += v.gain * static_cast<float>(s[v.at + c]) / 32768.0f;
      v.at += ch;
    }
  }
  std::erase_if(voices_, [&](const Voice& v) {
    const size_t length = v.samples->size() - v.samples->size() % ch;
    return (v.stopping && v.gain <= 0) || (!v.loop && v.at >= length);
  });
  for (size_t f = 0; f < frames; ++f) {
    float peak = 0;
    for (size_t c = 0; c < ch; ++c) peak = std::max(peak, std::fabs(sum_[f * ch + c]));
    // At once down to what keeps this frame under the ceiling, slowly back up.
    const float need = peak > kCeiling ? kCeiling / peak : 1.0f;
    // A peak of 1.78 needs a gain of 0.5, which applies to this same frame; later frames close
    // only release_ of the gap.
    limit_ = need < limit_ ? need : limit_ + (need - limit_) * release_;
    for (size_t c = 0; c < ch; ++c) {
      // Full scale is lopsided in 16 bits: -1 gives -32768, but the top must stop at 32767.
      const float x = std::clamp(sum_[f * ch + c] * limit_, -1.0f, 32767.0f / 32768.0f);
      out[f * ch + c] = static_cast<int16_t>(std::lround(x * 32768.0f));
    }
  }
}

}  // namespace engine
