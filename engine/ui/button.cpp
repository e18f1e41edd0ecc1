#include "engine/ui/button.h"

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

const Registration<Button> kRegistered("Button", [](auto& t) {
  t.field("interactable", &Button::interactable)
      .field("normalColor", &Button::normalColor)
      .field("pressedColor", &Button::pressedColor)
      .field("disabledColor", &Button::disabledColor)
      .field("targetGraphic", &Button::targetGraphic)
      .field("onPress", &Button::onPress)
      .field("onRelease", &Button::onRelease)
      .field("onClick", &Button::onClick);
  // Presses reach a button only through a graphic that catches them.
  t.validate([](Button& b, BindContext& ctx) {
    bool catches = false;
    for (Graphic* g : b.object().getComponentsInChildren<Graphic>(true)) catches = catches || g->raycastTarget;
    if (!catches) ctx.error("the button has no image or text that catches presses, so it can never be pressed");
  });
});

void call(const std::vector<std::function<void()>>& fns) {
  auto copy = fns;  // a listener may add listeners
  for (auto& f : copy) f();
}

}  // namespace

Graphic* Button::target() const {
  if (Graphic* g = targetGraphic.get()) return g;
  if (Graphic* g = getComponent<Image>()) return g;
  return getComponent<Graphic>();
}

void Button::applyTint() {
  Graphic* g = target();
  if (!g) return;
  g->setTint(!interactable ? disabledColor : pressed_ ? pressedColor : normalColor);
}

// Pointers keep their old rule among themselves (a second touch presses
// again); only a press owned by the other kind of source is left alone.
bool Button::press(PressOwner by) {
  if (!interactable || !isActiveAndEnabled()) return false;
  if (pressed_ && (by == PressOwner::Shortcut || owner_ != by)) return false;
  pressed_ = true;
  owner_ = by;
  applyTint();
  Handle<Button> self(this);
  onPress.invoke();
  if (self) call(pressListeners_);
  return true;
}

void Button::release(PressOwner by, bool inside) {
  if (!pressed_ || owner_ != by) return;
  pressed_ = false;
  owner_ = PressOwner::None;
  applyTint();
  Handle<Button> self(this);
  onRelease.invoke();
  if (!self) return;
  call(releaseListeners_);
  // A button switched off or hidden while held (or by its own release) gives no click.
  if (!self || !inside || !interactable || !isActiveAndEnabled()) return;
  onClick.invoke();
  if (self) call(clickListeners_);
}

void Button::pointerDown() { press(PressOwner::Pointer); }

void Button::pointerUp(bool inside) { release(PressOwner::Pointer, inside); }

bool Button::pressFromShortcut() { return press(PressOwner::Shortcut); }

void Button::releaseFromShortcut(bool inside) { release(PressOwner::Shortcut, inside); }

void Button::cancelPress() {
  pressed_ = false;
  owner_ = PressOwner::None;
  applyTint();
}

void Button::onEnable() { applyTint(); }

void Button::onDisable() { cancelPress(); }

// The game may switch interactable or swap the target at any time.
void Button::onLateUpdate() { applyTint(); }

}  // namespace engine
