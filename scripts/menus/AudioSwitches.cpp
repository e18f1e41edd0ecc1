/*
 * Implements both switches as one template whose traits supply the names, the store key and where
 * the audio source is found. onStart brings the touch count, the audio and the icons in line with
 * the stored value; press then flips all of them together, saves, and restarts the cooldown that
 * onUpdate runs down.
 */
#include "menus/AudioSwitches.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace {

constexpr float kCooldownStep = 0.1f;
// Ten steps of 0.1 from 1 leave a float a hair above zero; the switch is
// ready after exactly ten frames.
constexpr float kReady = 1e-4f;

template <class Traits>
void describe(engine::TypeBuilder<AudioSwitch<Traits>>& t) {
  using S = AudioSwitch<Traits>;
  t.field(Traits::offIcon, &S::offIcon).field(Traits::onIcon, &S::onIcon).op(Traits::press, &S::press);
  // Only the switch without a source of its own needs the scene to name the object that carries
  // it.
  if constexpr (!Traits::ownSource) t.field("MusiceBG", &S::MusiceBG);
}

engine::Registration<SoundButton> soundRegistration(SoundSwitchTraits::name, [](auto& t) { describe(t); });
engine::Registration<Musicbutton> musicRegistration(MusicSwitchTraits::name, [](auto& t) { describe(t); });

}  // namespace

template <class Traits>
engine::AudioSource* AudioSwitch<Traits>::source() const {
  if constexpr (Traits::ownSource) {
    return getComponent<engine::AudioSource>();
  } else {
    return MusiceBG ? MusiceBG->getComponent<engine::AudioSource>() : nullptr;
  }
}

template <class Traits>
void AudioSwitch<Traits>::show(bool on) {
  if (onIcon) onIcon->setActive(on);
  if (offIcon) offIcon->setActive(!on);
}

template <class Traits>
void AudioSwitch<Traits>::onStart() {
  int32_t stored = prefs().getInt(Traits::key);
  engine::AudioSource* audio = source();
  // The stored value is inverted: 0 means on and 1 means off. Any other number leaves the audio
  // and the icons untouched.
  if (stored == 0) {
    numberOfTouch_ = 0;
    if (audio) audio->play();
    show(true);
  } else if (stored == 1) {
    numberOfTouch_ = 1;
    if (audio) audio->stop();
    show(false);
  }
}

template <class Traits>
void AudioSwitch<Traits>::onUpdate() {
  // Counting stops once the value is below zero, so it does not keep falling while the switch is
  // idle.
  if (cooldown_ >= 0) cooldown_ -= kCooldownStep;
}

template <class Traits>
void AudioSwitch<Traits>::press() {
  if (cooldown_ > kReady) return;
  engine::AudioSource* audio = source();
  if (numberOfTouch_ == 0) {
    numberOfTouch_ = 1;
    cooldown_ = 1;
    if (audio) audio->stop();
    show(false);
    prefs().setInt(Traits::key, 1);
  } else {
    if (audio) audio->play();
    numberOfTouch_ = 0;
    cooldown_ = 1;
    show(true);
    prefs().setInt(Traits::key, 0);
  }
  prefs().save();
}

// The member templates are defined in this file, so both switches are instantiated here for other
// files to link against.
template class AudioSwitch<SoundSwitchTraits>;
template class AudioSwitch<MusicSwitchTraits>;
