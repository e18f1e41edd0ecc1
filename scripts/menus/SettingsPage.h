// The settings page's further controls beside the two switches: full screen,
// the music and effects volumes and whether the on-screen buttons of play are
// drawn, kept in the store; the volumes are applied whenever a scene that
// carries this component starts (the first scene applies them at launch).
// Each volume is its own bus, so the effects volume leaves the music as it is.
// Full screen is the window's own setting, the one F11 switches: the page
// shows and switches the window and keeps it where the window keeps it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/platform/desktop.h"

namespace engine {
class Engine;
class Text;
}

class SettingsPage : public engine::Component {
public:
  static constexpr const char* fullScreenKey = engine::kWindowFullScreenKey;
  // 1 hides the on-screen buttons of play (their keys keep working).
  static constexpr const char* hideButtonsKey = "HideOnScreenButtons";
  static constexpr const char* musicVolumeKey = "MusicVolume";
  static constexpr const char* effectsVolumeKey = "EffectsVolume";

  // The object whose audio source plays the music (optional); its source is
  // put on the music bus.
  engine::Handle<engine::Object> music;
  engine::Handle<engine::Text> fullScreenText;
  engine::Handle<engine::Text> musicVolumeText;
  engine::Handle<engine::Text> effectsVolumeText;
  engine::Handle<engine::Text> onScreenButtonsText;

  void onStart() override;

  void FullScreen();
  void OnScreenButtons();
  void MusicVolumeUp();
  void MusicVolumeDown();
  void EffectsVolumeUp();
  void EffectsVolumeDown();

  float musicVolume() const;
  float effectsVolume() const;
  // Sets the sound's music and effects buses from the store; every scene
  // with music or a settings page does so at its start.
  static void applyVolumes(engine::Engine& e);
  bool fullScreen() const;

private:
  void step(const char* key, int tenths);
  void apply();
};
