// A sound clip asset (kind "sound"): content/sounds/<name>.wav, decoded once
// into 16-bit samples and shared by every source that plays it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip : public std::enable_shared_from_this<AudioClip> {
public:
  static constexpr const char* kAssetKind = "sound";

  AudioClip() = default;
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  // Frames = samples per channel.
  size_t frames() const { return channels_ > 0 ? samples_.size() / static_cast<size_t>(channels_) : 0; }
  double length() const { return sampleRate_ > 0 ? static_cast<double>(frames()) / sampleRate_ : 0.0; }
  const std::vector<int16_t>& samples() const { return samples_; }

  // Reads a RIFF/WAVE file of 8- or 16-bit PCM; on failure returns null and
  // sets `error`.
  static std::shared_ptr<AudioClip> loadWav(const std::filesystem::path& file, std::string* error = nullptr);
  static std::shared_ptr<AudioClip> fromSamples(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

  // The mixer's copy, made when a device is open (opaque here).
  void* mixerChunk() const { return chunk_; }
  void setMixerChunk(void* chunk) { chunk_ = chunk; }

private:
  std::string name_;
  int sampleRate_ = 0;
  int channels_ = 0;
  std::vector<int16_t> samples_;
  std::vector<uint8_t> mixerBytes_;
  void* chunk_ = nullptr;
  // The chunk's samples, shared with the voices that play them.
  std::shared_ptr<const std::vector<int16_t>> deviceSamples_;
  friend class Audio;
  friend class MixerBackend;
};

}  // namespace engine
