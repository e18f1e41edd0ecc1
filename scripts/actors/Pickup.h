// What the pickups and switches share: the sound switch, and the latch that
// lets a pickup credit one contact only. A pickup goes at the end of the frame
// it is taken in, so a second collider of the hero entering in that same frame
// would otherwise credit it again.
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/prefs.h"

namespace pickup {

// Plays `source` unless the sound switch silences effects.
inline void playSound(const engine::Component& c, const engine::Handle<engine::AudioSource>& source) {
  if (source && c.prefs().getInt("SoundBoolean") == 0) source->play();
}

inline void stopSound(const engine::Component& c, const engine::Handle<engine::AudioSource>& source) {
  if (source && c.prefs().getInt("SoundBoolean") == 0) source->stop();
}

inline void show(const engine::Handle<engine::Object>& o, bool on) {
  if (o) o->setActive(on);
}

// True for the first contact only.
class FirstContact {
public:
  bool take() {
    if (taken_) return false;
    taken_ = true;
    return true;
  }
  bool taken() const { return taken_; }

private:
  bool taken_ = false;
};

}  // namespace pickup
