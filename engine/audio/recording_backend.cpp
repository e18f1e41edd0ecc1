/*
 * Plays no sound but records what would be heard: play() logs the start and opens a live channel,
 * which lasts until halt() or ended() removes it. endFrame() then stores the clip and volume of
 * each channel that is not paused under the frame's number.
 */
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"

namespace engine {

namespace {
constexpr size_t kMaxFrames = 100000;
}

int RecordingAudioBackend::play(AudioClip& clip, float volume, bool loop, int64_t frame) {
  int channel = next_++;
  live_[channel] = {clip.name(), volume, false};
  starts_.push_back({frame, clip.name(), volume, loop});
  return channel;
}

void RecordingAudioBackend::setVolume(int channel, float volume) {
  if (auto it = live_.find(channel); it != live_.end()) it->second.volume = volume;
}

void RecordingAudioBackend::halt(int channel) { live_.erase(channel); }

void RecordingAudioBackend::pause(int channel, bool paused) {
  if (auto it = live_.find(channel); it != live_.end()) it->second.paused = paused;
}

// A paused channel still counts as busy, since pausing only sets its flag.
bool RecordingAudioBackend::busy(int channel) const { return live_.count(channel) != 0; }

void RecordingAudioBackend::ended(int channel) { live_.erase(channel); }

void RecordingAudioBackend::endFrame(int64_t frame) {
  std::vector<Sounding> now;
  for (auto& [id, c] : live_)
    if (!c.paused) now.push_back({c.clip, c.volume});
  frames_[frame] = std::move(now);
  // A call adds at most one entry, so dropping one is enough to hold the cap.
  if (frames_.size() > kMaxFrames) frames_.erase(frames_.begin());
}

std::vector<RecordingAudioBackend::Start> RecordingAudioBackend::startsOf(const std::string& name) const {
  std::vector<Start> out;
  for (auto& s : starts_)
    if (s.clip == name) out.push_back(s);
  return out;
}

}  // namespace engine
