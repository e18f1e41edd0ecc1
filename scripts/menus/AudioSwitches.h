// The settings page's two switches, sound effects (`SoundButton`) and the
// background music (`Musicbutton`): each shows an on or off icon, starts or
// stops its audio source, and keeps its setting in the store at once. A press
// counts only once the switch has cooled down for ten frames, so one tap
// that the screen reports twice switches once.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class AudioSource;
}

struct SoundSwitchTraits {
  static constexpr const char* name = "SoundButton";
  static constexpr const char* key = "SoundBoolean";
  static constexpr const char* cooldownField = "a";
  static constexpr const char* offIcon = "SoundOff";
  static constexpr const char* onIcon = "SoundOn";
  static constexpr const char* press = "SoundFunButton";
  static constexpr bool ownSource = true;  // else the source of the object named by MusiceBG
};

struct MusicSwitchTraits {
  static constexpr const char* name = "Musicbutton";
  static constexpr const char* key = "MusicBoolean";
  static constexpr const char* cooldownField = "b";
  static constexpr const char* offIcon = "MusicOff";
  static constexpr const char* onIcon = "MusicOn";
  static constexpr const char* press = "MusicFunButton";
  static constexpr bool ownSource = false;
};

template <class Traits>
class AudioSwitch : public engine::Component {
public:
  engine::Handle<engine::Object> offIcon;
  engine::Handle<engine::Object> onIcon;
  // The music's scene object (Musicbutton only).
  engine::Handle<engine::Object> MusiceBG;

  void onStart() override;
  void onUpdate() override;

  // The press handler (SoundFunButton / MusicFunButton).
  void press();

  int32_t numberOfTouch() const { return numberOfTouch_; }
  float cooldown() const { return cooldown_; }

private:
  engine::AudioSource* source() const;
  void show(bool on);
  int32_t numberOfTouch_ = 0;
  float cooldown_ = 1;
};

using SoundButton = AudioSwitch<SoundSwitchTraits>;
using Musicbutton = AudioSwitch<MusicSwitchTraits>;
