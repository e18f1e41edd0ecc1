/*
 * Turns a page being enabled or disabled into a one-shot sound. Both hooks go through play(),
 * which asks heard() whether the scene has settled and the page is not being destroyed, then hands
 * the clip to the scene's SoundBank.
 */
#include "presentation/PageSound.h"

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "presentation/SoundBank.h"

namespace {
engine::Registration<PageSound> registration("PageSound", [](auto& t) {
  t.field("open", &PageSound::open).field("close", &PageSound::close);
});
}  // namespace

bool PageSound::heard() const {
  // Without this check a page torn down with its object could still sound its close clip.
  if (destroying() || destroyRequested() || object().destroyRequested()) return false;
  SoundBank* bank = SoundBank::of(const_cast<PageSound&>(*this));
  return bank && bank->settled();
}

void PageSound::play(const engine::Asset<engine::AudioClip>& clip) {
  if (!clip || !heard()) return;
  // Left out when another source plays it already, not when the bank does (a
  // page opened again at once).
  SoundBank* bank = SoundBank::of(*this);
  auto* own = bank ? bank->getComponent<engine::AudioSource>() : nullptr;
  if (auto* audio = engine::Audio::of(engine()); audio && audio->sounding(clip->name(), own)) return;
  SoundBank::playClip(*this, clip);
}

void PageSound::onEnable() { play(open); }

void PageSound::onDisable() { play(close); }
