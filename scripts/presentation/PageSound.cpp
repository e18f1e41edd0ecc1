#include "presentation/PageSound.h"

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "presentation/SoundBank.h"

namespace {
engine::Registration<PageSound> registration("PageSound", [](auto& t) {
  t.field("open", &PageSound::open).field("close", &PageSound::close);
});
}  // namespace

bool PageSound::heard() const {
  if (destroying() || destroyRequested() || object().destroyRequested()) return false;
  SoundBank* bank = SoundBank::of(const_cast<PageSound&>(*this));
  return bank && time().frameCount > bank->firstFrame();
}

void PageSound::onEnable() {
  if (heard()) SoundBank::playClip(*this, open);
}

void PageSound::onDisable() {
  if (heard()) SoundBank::playClip(*this, close);
}
