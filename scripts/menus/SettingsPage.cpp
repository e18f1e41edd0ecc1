/*
 * Changes display, volume and button settings by writing the store first and then refreshing
 * everything from it. Each button handler saves its new value and calls apply(), which sets the
 * audio buses and rewrites the labels, so no setting is cached in the component. Full screen
 * differs in that a live window, not the store, answers for it.
 */
#include "menus/SettingsPage.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/core/registry.h"
#include "engine/render/render.h"
#include "engine/ui/text.h"

namespace {

// Stands in for a volume key that is not stored yet; step() and the readers share it, so the first
// press starts from the level shown.
constexpr float kDefaultVolume = 0.8f;

engine::Registration<SettingsPage> registration("SettingsPage", [](auto& t) {
  t.field("music", &SettingsPage::music)
      .field("fullScreenText", &SettingsPage::fullScreenText)
      .field("musicVolumeText", &SettingsPage::musicVolumeText)
      .field("effectsVolumeText", &SettingsPage::effectsVolumeText)
      .field("onScreenButtonsText", &SettingsPage::onScreenButtonsText)
      .op("FullScreen", &SettingsPage::FullScreen)
      .op("OnScreenButtons", &SettingsPage::OnScreenButtons)
      .op("MusicVolumeUp", &SettingsPage::MusicVolumeUp)
      .op("MusicVolumeDown", &SettingsPage::MusicVolumeDown)
      .op("EffectsVolumeUp", &SettingsPage::EffectsVolumeUp)
      .op("EffectsVolumeDown", &SettingsPage::EffectsVolumeDown);
});

// Rounds instead of truncating, so a float just under 0.7 still reads 70%.
std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100))) + "%"; }

// The clamp keeps an out-of-range stored number from reaching the buses or the labels.
float storedVolume(engine::Prefs& prefs, const char* key) {
  return std::clamp(prefs.getFloat(key, kDefaultVolume), 0.0f, 1.0f);
}

}  // namespace

float SettingsPage::musicVolume() const { return storedVolume(prefs(), musicVolumeKey); }

float SettingsPage::effectsVolume() const { return storedVolume(prefs(), effectsVolumeKey); }

// Static, so a scene's music can apply the volumes without a settings page; without an audio
// subsystem it does nothing.
void SettingsPage::applyVolumes(engine::Engine& e) {
  auto* audio = engine::Audio::of(e);
  if (!audio) return;
  audio->setBusVolume(engine::AudioBus::effects, storedVolume(e.prefs(), effectsVolumeKey));
  audio->setBusVolume(engine::AudioBus::music, storedVolume(e.prefs(), musicVolumeKey));
}

void SettingsPage::onStart() { apply(); }

// The window is the truth about full screen (F11 switches it too); without
// one the stored setting is what the next window opens with.
bool SettingsPage::fullScreen() const {
  // SDL's desktop full-screen flag includes the plain full-screen bit, so the nonzero test accepts
  // either kind.
  if (auto* render = engine::Render::of(engine()); render && render->window())
    return (SDL_GetWindowFlags(render->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  return prefs().getInt(fullScreenKey) == 1;
}

void SettingsPage::apply() {
  // The music's own source follows the music volume, whatever its scene says.
  if (music)
    if (auto* source = music->getComponent<engine::AudioSource>()) source->music = true;
  applyVolumes(engine());
  if (fullScreenText) fullScreenText->text = fullScreen() ? "On" : "Off";
  if (musicVolumeText) musicVolumeText->text = percent(musicVolume());
  if (effectsVolumeText) effectsVolumeText->text = percent(effectsVolume());
  if (onScreenButtonsText)
    onScreenButtonsText->text =
        prefs().getInt(hideButtonsKey) == 1 ? "On-screen buttons: hidden" : "On-screen buttons: shown";
}

void SettingsPage::step(const char* key, int tenths) {
  float now = std::clamp(prefs().getFloat(key, kDefaultVolume), 0.0f, 1.0f);
  // Rounding to whole tenths stops float error from building up over many presses. From 0.8, one
  // step up gives round(9) / 10 = 0.9; from 1.0, 1.1 is clamped back to 1.0.
  float next = std::clamp(std::round(now * 10 + static_cast<float>(tenths)) / 10.0f, 0.0f, 1.0f);
  prefs().setFloat(key, next);
  prefs().save();
  apply();
}

void SettingsPage::FullScreen() {
  // Read once before the switch, so the window call and the store get the same target.
  bool full = !fullScreen();
  if (auto* render = engine::Render::of(engine()); render && render->window())
    SDL_SetWindowFullscreen(render->window(), full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  prefs().setInt(fullScreenKey, full ? 1 : 0);
  prefs().save();
  // Asks the window again, so the label shows the state it really took.
  apply();
}

void SettingsPage::OnScreenButtons() {
  // Any stored value other than 1 counts as shown and turns into 1.
  prefs().setInt(hideButtonsKey, prefs().getInt(hideButtonsKey) == 1 ? 0 : 1);
  prefs().save();
  apply();
}

void SettingsPage::MusicVolumeUp() { step(musicVolumeKey, 1); }
void SettingsPage::MusicVolumeDown() { step(musicVolumeKey, -1); }
void SettingsPage::EffectsVolumeUp() { step(effectsVolumeKey, 1); }
void SettingsPage::EffectsVolumeDown() { step(effectsVolumeKey, -1); }
