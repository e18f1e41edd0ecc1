// A button's click, heard through the scene's sound bank (under the sound
// switch like every effect) whenever the button fires its click, by pointer,
// touch or shortcut key.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

class ButtonSound : public engine::Component {
public:
  engine::Asset<engine::AudioClip> clip;

  void onCreate() override;
};
