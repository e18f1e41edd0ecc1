#include "presentation/ButtonSound.h"

#include "engine/ui/button.h"
#include "presentation/SoundBank.h"

namespace {
engine::Registration<ButtonSound> registration("ButtonSound", [](auto& t) { t.field("clip", &ButtonSound::clip); });
}  // namespace

void ButtonSound::onCreate() {
  // The button lives and goes with this object, so the listener never
  // outlives the component it calls.
  if (auto* button = getComponent<engine::Button>())
    button->addClickListener([this] { SoundBank::playClip(*this, clip); });
}
