#include "engine/ui/button_shortcut.h"

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_focus.h"
#include "engine/ui/ui_rect.h"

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

// A key reaches the button only where a press at its centre would: a page
// shown over it (the pause page over the level's controls) or a canvas that
// is off keeps the keys away as it keeps the pointer away.
bool reachable(Engine& e, Button& b) {
  Ui* ui = Ui::of(e);
  auto* rect = b.getComponent<UiRect>();
  if (!ui || !rect) return true;
  Rect r = rect->screenRect();
  return ui->buttonAt({r.x + r.w / 2, r.y + r.h / 2}) == &b;
}

}  // namespace

Button* ButtonShortcut::button() const { return getComponent<Button>(); }

void ButtonShortcut::apply(Input& in) {
  Button* b = button();
  if (!b) return;
  if (!input.empty()) {
    // The button refuses a press while hidden, switched off or already held
    // (by the pointer, say), and a release of a press it did not take.
    // A key that pressed the focused button is not this shortcut's too.
    Ui* ui = Ui::of(engine());
    bool taken = ui && ui->focus().claims(input);
    if (in.buttonDown(input) && !taken && reachable(engine(), *b)) b->pressFromShortcut();
    // Covered while held, it lets go without a click, as under the pointer.
    if (in.buttonUp(input) && b->pressedByShortcut()) b->releaseFromShortcut(reachable(engine(), *b));
  }
  if (back && in.backPressed() && reachable(engine(), *b) && b->pressFromShortcut()) {
    // One back press goes back one step: the scene behind the page does not see it.
    in.claimBack();
    b->releaseFromShortcut(true);
  }
}

void ButtonShortcut::onEnable() {
  if (Ui* ui = Ui::of(engine())) ui->addShortcut(*this);
}

// Switched off while its key is held, the release would never come; let go
// without a click, as a pointer whose button is hidden does.
void ButtonShortcut::onDisable() {
  if (Ui* ui = Ui::of(engine())) ui->removeShortcut(*this);
  if (Button* b = button(); b && b->pressedByShortcut()) b->cancelPress();
}

}  // namespace engine
