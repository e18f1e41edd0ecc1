// The sound subsystem: plays clips through SDL2_mixer when an audio device
// opens; headless (or without a device) it plays nothing but keeps the same
// voices and timing, and records every play for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"

namespace engine {

class AudioSource;

// One clip that was started: its name, the frame and the real time it started.
struct PlayedClip {
  std::string clip;
  int64_t frame = 0;
  double time = 0;
  float volume = 1;
  bool loop = false;
  std::string object;  // the playing source's object name
};

class Audio : public Subsystem {
public:
  explicit Audio(Engine& e);
  ~Audio() override;

  static Audio* of(Engine& e) { return e.subsystem<Audio>(); }

  // True when SDL2_mixer opened a device and sounds are heard.
  bool deviceOpen() const { return deviceOpen_; }
  // Every clip started since the engine began (or the last clearPlayed());
  // past 100000 entries the oldest quarter is dropped.
  const std::vector<PlayedClip>& played() const { return played_; }
  void clearPlayed() { played_.clear(); }
  // How many times a clip of this name was started.
  int playCount(const std::string& clip) const;
  // Scales every voice (1 = as the sources say).
  void setMasterVolume(float v);
  float masterVolume() const { return masterVolume_; }
  // Voices sounding now.
  int activeVoices() const;

  // ---- used by AudioSource
  // Starts a voice; returns its id.
  int start(AudioSource* source, std::shared_ptr<AudioClip> clip, float volume, bool loop);
  void stopVoice(int voice);
  void pauseVoice(int voice, bool paused);
  bool voicePlaying(int voice) const;
  void setVoiceVolume(int voice, float volume);

  void endFrame() override;

private:
  struct Voice;
  bool openDevice();
  void* chunkFor(AudioClip& clip);
  void release(Voice& v);
  Voice* voice(int id) const;
  double now() const;

  bool deviceOpen_ = false;
  float masterVolume_ = 1;
  int nextVoice_ = 1;
  std::vector<std::unique_ptr<Voice>> voices_;
  std::vector<PlayedClip> played_;
  std::vector<std::weak_ptr<AudioClip>> chunked_;
};

}  // namespace engine
