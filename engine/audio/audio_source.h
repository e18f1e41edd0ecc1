// Plays one clip at a time on the scene object it sits on: volume, loop,
// play on creation, bus and fade. play() restarts the clip; playOneShot()
// layers another clip without touching the source's own.
#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace engine {

class AudioSource : public Component {
public:
  Asset<AudioClip> clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;
  // On the music bus (the settings' music volume) instead of the effects bus.
  bool music = false;
  // Seconds over which play() comes in and stop() goes out; 0 = at once.
  float fade = 0;

  void setClip(Asset<AudioClip> c) { clip = std::move(c); }
  void play();
  void stop();
  void pause();
  void unPause();
  bool isPlaying() const;
  // Plays `c` once at `volumeScale` x volume, alongside whatever plays now.
  void playOneShot(const Asset<AudioClip>& c, float volumeScale = 1);

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

private:
  friend class Audio;
  int voice_ = -1;  // the Audio subsystem's voice id while playing
};

}  // namespace engine
