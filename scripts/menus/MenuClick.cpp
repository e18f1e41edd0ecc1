/*
 * Gates a click on the stored sound switch, then plays the audio source found on the calling
 * component.
 */
#include "menus/MenuClick.h"

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/prefs.h"
#include "progress/ProgressKeys.h"

namespace menus {

// The stored value is inverted: 0 means sound on.
bool soundOn(engine::Component& c) { return c.prefs().getInt(ProgressKeys::sound) == 0; }

void playClick(engine::Component& c) {
  if (!soundOn(c)) return;
  if (auto* source = c.getComponent<engine::AudioSource>()) source->play();
}

}  // namespace menus
