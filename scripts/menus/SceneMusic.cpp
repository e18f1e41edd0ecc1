/*
 * Sets the bus volumes from the store, puts the object's audio source on the music bus and starts
 * it if the music switch allows.
 */
#include "menus/SceneMusic.h"

#include "engine/audio/audio_source.h"
#include "engine/core/prefs.h"
#include "engine/core/registry.h"
#include "menus/SettingsPage.h"
#include "progress/ProgressKeys.h"

namespace {
engine::Registration<SceneMusic> registration("SceneMusic", [](auto&) {});
}  // namespace

void SceneMusic::onStart() {
  // Comes before the source check, so the volumes are applied even on an object without a source.
  SettingsPage::applyVolumes(engine());
  auto* source = getComponent<engine::AudioSource>();
  if (!source) return;
  source->music = true;
  if (prefs().getInt(ProgressKeys::music) == 0 && !source->isPlaying()) source->play();
}
