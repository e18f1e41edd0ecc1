/*
 * Plays the first clip of a list through one audio source if sound is on, and offers the most
 * recently created manager through a static handle.
 */
#include "menus/AudioManager.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "menus/MenuClick.h"

namespace {
engine::Registration<AudioManager> registration("AudioManager", [](auto& t) {
  t.field("audioSource", &AudioManager::audioSource)
      .field("audioClips", &AudioManager::audioClips)
      .op("PlaySword2Clip", &AudioManager::PlaySword2Clip);
});
}  // namespace

engine::Handle<AudioManager> AudioManager::instance;

void AudioManager::onCreate() { instance = this; }

void AudioManager::PlaySword2Clip() {
  // PlaySound uses the source without testing it, so this check has to come first.
  if (!audioSource || audioClips.empty()) return;
  audioSource->setClip(audioClips[0]);
  PlaySound(1);
}

void AudioManager::PlaySound(float) {
  if (!menus::soundOn(*this)) return;
  audioSource->volume = 1;
  audioSource->play();
}
