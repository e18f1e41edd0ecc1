/*
 * Plays sound effects for any component through the one AudioSource on the bank's object. play()
 * finds the bank, maps the cue to a clip and passes it to playClip(), which applies the sound
 * preference and the active checks; a failed check leaves the request silent. startFrame_, set in
 * onStart, lets settled() tell the set-up frame from later ones.
 */
#include "presentation/SoundBank.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "progress/ProgressKeys.h"

namespace {

engine::Registration<SoundBank> registration("SoundBank", [](auto& t) {
  t.field("jump", &SoundBank::jump)
      .field("land", &SoundBank::land)
      .field("block", &SoundBank::block)
      .field("hurt", &SoundBank::hurt)
      .field("death", &SoundBank::death)
      .field("pageOpen", &SoundBank::pageOpen)
      .field("pageClose", &SoundBank::pageClose);
});

}  // namespace

void SoundBank::onStart() { startFrame_ = time().frameCount; }

// A bank started in frame 100 is unsettled through frame 100 and settled from frame 101.
bool SoundBank::settled() const { return started() && time().frameCount > startFrame_; }

const engine::Asset<engine::AudioClip>& SoundBank::clipFor(SoundCue cue) const {
  switch (cue) {
    case SoundCue::jump: return jump;
    case SoundCue::land: return land;
    case SoundCue::block: return block;
    case SoundCue::hurt: return hurt;
    case SoundCue::death: return death;
    case SoundCue::pageOpen: return pageOpen;
    case SoundCue::pageClose: return pageClose;
  }
  return jump;
}

SoundBank* SoundBank::of(engine::Component& from) {
  SoundBank* bank = from.engine().findObjectOfType<SoundBank>();
  // A bank already marked for destruction counts as no bank.
  return bank && !bank->destroyRequested() ? bank : nullptr;
}

void SoundBank::playClip(engine::Component& from, const engine::Asset<engine::AudioClip>& clip) {
  // Effects play only while the stored value is 0; any other number mutes them.
  if (!clip || from.prefs().getInt(ProgressKeys::sound) != 0) return;
  SoundBank* bank = of(from);
  if (!bank || !bank->isActiveAndEnabled()) return;
  if (auto* source = bank->getComponent<engine::AudioSource>(); source && source->isActiveAndEnabled())
    source->playOneShot(clip);
}

void SoundBank::play(engine::Component& from, SoundCue cue) {
  if (SoundBank* bank = of(from)) playClip(from, bank->clipFor(cue));
}
