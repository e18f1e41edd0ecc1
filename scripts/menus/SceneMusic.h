// A scene's background music: the audio source on the same object, started
// with the scene while the music switch ("MusicBoolean") is on, on the music
// bus at the settings' music volume. A source with a fade time hands over
// from the scene before, or carries on when that scene played the same tune.
#pragma once

#include "engine/core/component.h"

class SceneMusic : public engine::Component {
public:
  void onStart() override;
};
