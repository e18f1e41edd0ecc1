// The sound subsystem: plays clips through a backend (an audio device opened
// by SDL2_mixer, its voices summed by engine/audio/mixer.h, or a recorder that
// tests install); headless, or without
// a device, it plays nothing but keeps the same voices and timing, and records
// every play for tests. Voices belong to one of two buses, effects and music,
// each with its own level; a source with a fade time comes in and goes out
// over that time, so one scene's music hands over to the next one's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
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

enum class AudioBus { effects, music };

class Audio : public Subsystem {
public:
  explicit Audio(Engine& e);
  ~Audio() override;

  static Audio* of(Engine& e) { return e.subsystem<Audio>(); }

  // True when SDL2_mixer opened a device and sounds are heard.
  bool deviceOpen() const { return deviceOpen_; }
  // Sends every voice started from now on to `backend` (null: nowhere);
  // voices already playing stay silent. Returns the backend for inspection.
  template <class B>
  B& useBackend(std::unique_ptr<B> backend) {
    B& b = *backend;
    setBackend(std::move(backend));
    return b;
  }
  void setBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend* backend() const { return backend_.get(); }
  // Every clip started since the engine began (or the last clearPlayed());
  // past 100000 entries the oldest quarter is dropped.
  const std::vector<PlayedClip>& played() const { return played_; }
  void clearPlayed() { played_.clear(); }
  // How many times a clip of this name was started.
  int playCount(const std::string& clip) const;
  // Scales every voice (1 = as the sources say).
  void setMasterVolume(float v);
  float masterVolume() const { return masterVolume_; }
  // Scales the voices of one bus.
  void setBusVolume(AudioBus bus, float v);
  float busVolume(AudioBus bus) const { return bus == AudioBus::music ? musicVolume_ : effectsVolume_; }
  // Voices sounding now (a voice fading out included).
  int activeVoices() const;
  // True while a voice of `clip` sounds (not paused, not fading out), one
  // played through `except` left out.
  bool sounding(const std::string& clip, const AudioSource* except = nullptr) const;
  // The level a voice of `clip` is heard at now, every level applied; 0 when
  // none sounds (the loudest, if several do).
  float levelOf(const std::string& clip) const;

  // ---- used by AudioSource
  // Starts a voice; returns its id. With `fadeIn`, a source with a fade time
  // comes in over it, and takes over a voice of the same music clip that is
  // still fading out instead of starting the clip again.
  int start(AudioSource* source, std::shared_ptr<AudioClip> clip, float volume, bool loop, bool fadeIn = false);
  // Stops a voice: at once, or fading out when its source has a fade time.
  void stopVoice(int voice);
  void pauseVoice(int voice, bool paused);
  bool voicePlaying(int voice) const;
  void setVoiceVolume(int voice, float volume);

  void endFrame() override;

private:
  struct Voice;
  bool openDevice();
  void release(Voice& v);
  Voice* voice(int id) const;
  double now() const;
  float levelOf(const Voice& v) const;
  void applyLevel(Voice& v);
  void fadeOut(Voice& v);

  bool deviceOpen_ = false;
  float masterVolume_ = 1;
  float effectsVolume_ = 1;
  float musicVolume_ = 1;
  double lastFrame_ = 0;
  int nextVoice_ = 1;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<std::unique_ptr<Voice>> voices_;
  std::vector<PlayedClip> played_;
};

}  // namespace engine
