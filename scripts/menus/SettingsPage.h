// The settings page's further controls beside the two switches: full screen
// and the music and effects volumes, kept in the store and applied whenever
// a scene that carries this component starts (the first scene applies them
// at launch). Each volume is its own bus, so the effects volume leaves the
// music as it is.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Engine;
class Text;
}

class SettingsPage : public engine::Component {
public:
  static constexpr const char* fullScreenKey = "FullScreen";
  static constexpr const char* musicVolumeKey = "MusicVolume";
  static constexpr const char* effectsVolumeKey = "EffectsVolume";

  // The object whose audio source plays the music (optional); its source is
  // put on the music bus.
  engine::Handle<engine::Object> music;
  engine::Handle<engine::Text> fullScreenText;
  engine::Handle<engine::Text> musicVolumeText;
  engine::Handle<engine::Text> effectsVolumeText;

  void onStart() override;

  void FullScreen();
  void MusicVolumeUp();
  void MusicVolumeDown();
  void EffectsVolumeUp();
  void EffectsVolumeDown();

  float musicVolume() const;
  float effectsVolume() const;
  // Sets the sound's music and effects buses from the store; every scene
  // with music or a settings page does so at its start.
  static void applyVolumes(engine::Engine& e);

private:
  void step(const char* key, int tenths);
  void apply();
};
