#include "menus/SettingsPage.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/render/render.h"
#include "engine/ui/text.h"

namespace {

constexpr float kDefaultVolume = 0.8f;

engine::Registration<SettingsPage> registration("SettingsPage", [](auto& t) {
  t.field("music", &SettingsPage::music)
      .field("fullScreenText", &SettingsPage::fullScreenText)
      .field("musicVolumeText", &SettingsPage::musicVolumeText)
      .field("effectsVolumeText", &SettingsPage::effectsVolumeText)
      .op("FullScreen", &SettingsPage::FullScreen)
      .op("MusicVolumeUp", &SettingsPage::MusicVolumeUp)
      .op("MusicVolumeDown", &SettingsPage::MusicVolumeDown)
      .op("EffectsVolumeUp", &SettingsPage::EffectsVolumeUp)
      .op("EffectsVolumeDown", &SettingsPage::EffectsVolumeDown);
});

std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + "%"; }

}  // namespace

float SettingsPage::musicVolume() const { return std::clamp(prefs().getFloat(musicVolumeKey, kDefaultVolume), 0.0f, 1.0f); }

float SettingsPage::effectsVolume() const {
  return std::clamp(prefs().getFloat(effectsVolumeKey, kDefaultVolume), 0.0f, 1.0f);
}

void SettingsPage::onStart() { apply(); }

void SettingsPage::apply() {
  // The mixer has one level for everything, so the effects volume is the
  // overall level and the music's own source is set relative to it.
  if (auto* audio = engine::Audio::of(engine())) audio->setMasterVolume(effectsVolume());
  if (music)
    if (auto* source = music->getComponent<engine::AudioSource>()) source->volume = musicVolume();
  bool full = prefs().getInt(fullScreenKey) == 1;
  if (auto* render = engine::Render::of(engine()); render && render->window()) {
    bool now = (SDL_GetWindowFlags(render->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (now != full) SDL_SetWindowFullscreen(render->window(), full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  if (fullScreenText) fullScreenText->text = full ? "On" : "Off";
  if (musicVolumeText) musicVolumeText->text = percent(musicVolume());
  if (effectsVolumeText) effectsVolumeText->text = percent(effectsVolume());
}

void SettingsPage::step(const char* key, int tenths) {
  float now = std::clamp(prefs().getFloat(key, kDefaultVolume), 0.0f, 1.0f);
  float next = std::clamp(std::round(now * 10 + static_cast<float>(tenths)) / 10.0f, 0.0f, 1.0f);
  prefs().setFloat(key, next);
  prefs().save();
  apply();
}

void SettingsPage::FullScreen() {
  prefs().setInt(fullScreenKey, prefs().getInt(fullScreenKey) == 1 ? 0 : 1);
  prefs().save();
  apply();
}

void SettingsPage::MusicVolumeUp() { step(musicVolumeKey, 1); }
void SettingsPage::MusicVolumeDown() { step(musicVolumeKey, -1); }
void SettingsPage::EffectsVolumeUp() { step(effectsVolumeKey, 1); }
void SettingsPage::EffectsVolumeDown() { step(effectsVolumeKey, -1); }
