#include "engine/ui/button_shortcut.h"

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"

namespace engine {

namespace {

const Registration<ButtonShortcut> kRegistered("ButtonShortcut", [](auto& t) {
  t.field("input", &ButtonShortcut::input).field("back", &ButtonShortcut::back);
  t.validate([](ButtonShortcut& s, BindContext& ctx) {
    if (!s.button()) ctx.error("a button shortcut needs a Button on the same object");
    if (s.input.empty()) {
      if (!s.back) ctx.error("the button shortcut names no input and is not the back key, so nothing works it");
      return;
    }
    Engine* e = ctx.engine();
    Input* in = e ? e->subsystem<Input>() : nullptr;
    if (in && !in->hasButton(s.input)) ctx.error("no button named '" + s.input + "' in input.json");
  });
});

}  // namespace

Button* ButtonShortcut::button() const { return getComponent<Button>(); }

void ButtonShortcut::onUpdate() {
  Input* in = engine().subsystem<Input>();
  Button* b = button();
  if (!in || !b) return;
  if (!input.empty()) {
    // The button refuses a press while hidden, switched off or already held
    // (by the pointer, say), and a release of a press it did not take.
    if (in->buttonDown(input)) b->pressFromShortcut();
    if (in->buttonUp(input)) b->releaseFromShortcut();
  }
  if (back && in->backPressed() && b->pressFromShortcut()) b->releaseFromShortcut();
}

// Switched off while its key is held, the release would never come; let go
// without a click, as a pointer whose button is hidden does.
void ButtonShortcut::onDisable() {
  if (Button* b = button(); b && b->pressedByShortcut()) b->cancelPress();
}

}  // namespace engine
