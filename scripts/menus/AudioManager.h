// The shared player of short effects: the sword sound of the coins popup and
// whatever else asks, silent while the sound switch is off.
#pragma once

#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace engine {
class AudioSource;
}

class AudioManager : public engine::Component {
public:
  static engine::Handle<AudioManager> instance;
  engine::Handle<engine::AudioSource> audioSource;
  std::vector<engine::Asset<engine::AudioClip>> audioClips;  // entry 0: the sword

  void onCreate() override;
  void PlaySword2Clip();

private:
  void PlaySound(float vol);
};
