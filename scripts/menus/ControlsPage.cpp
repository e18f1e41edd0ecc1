#include "menus/ControlsPage.h"

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/input_label.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_focus.h"
#include "menus/MenuClick.h"

namespace {

engine::Registration<ControlsPage> registration("ControlsPage", [](auto& t) {
  t.field("status", &ControlsPage::status)
      .op("Remap", &ControlsPage::Remap)
      .op("ResetControls", &ControlsPage::ResetControls);
});

const char* kReady = "Choose a control, then press its new key or button, or move its new stick or trigger.";

}  // namespace

std::string ControlsPage::controlTitle(const std::string& control) {
  if (control.size() > 1 && control.back() == '-') return control.substr(0, control.size() - 1) + " left/down";
  if (control.size() > 1 && control.back() == '+') return control.substr(0, control.size() - 1) + " right/up";
  return control;
}

// The name the page's own row gives the control (its label beside the one
// naming the control's keys), so the page speaks of what it shows.
std::string ControlsPage::titleOf(const std::string& control) const {
  for (engine::InputLabel* l : object().getComponentsInChildren<engine::InputLabel>(true)) {
    if (l->control != control || !l->object().parent()) continue;
    for (auto& sibling : l->object().parent()->children())
      if (sibling->name() == "Name")
        if (auto* t = sibling->getComponent<engine::Text>(); t && !t->text.empty()) return t->text;
  }
  return controlTitle(control);
}

void ControlsPage::say(const std::string& s) {
  if (status) status->text = s;
}

void ControlsPage::onStart() {
  auto* in = engine().subsystem<engine::Input>();
  if (in && !in->userBindingsProblem().empty())
    say("Your own key bindings could not be read, so the game's own are in use.");
  else say(kReady);
}

void ControlsPage::onDisable() {
  if (!waiting_) return;
  waiting_ = false;
  if (auto* ui = engine::Ui::of(engine())) ui->focus().stopListening();
}

void ControlsPage::Remap(const std::string& control) {
  auto* in = engine().subsystem<engine::Input>();
  auto* ui = engine::Ui::of(engine());
  if (!in || !ui) return;
  if (!in->hasControl(control)) {
    engine::Log::error("ControlsPage: no control named '" + control + "'");
    return;
  }
  menus::playClick(*this);
  waiting_ = true;
  std::string title = titleOf(control);
  bool axes = in->acceptsPadAxis(control);
  // The controller's B can be bound, so only its Back cancels.
  say(axes ? "Press a key or button, or move a stick or trigger, for " + title + " (Esc or pad Back cancels)."
           : "Press a key or a controller button for " + title + " (Esc or pad Back cancels).");
  engine::Handle<ControlsPage> self(this);
  ui->focus().listen(
      [self, control, title](const engine::CapturedInput& got) {
        ControlsPage* page = self.get();
        if (!page) return;
        page->waiting_ = false;
        auto* input = page->engine().subsystem<engine::Input>();
        if (!input) return;
        if (got.cancelled) {
          page->say(title + " is unchanged.");
          return;
        }
        bool saved = got.isKey    ? input->bindKey(control, got.key)
                     : got.isAxis ? input->bindPadAxis(control, got.axis, got.rawSign)
                                  : input->bindPad(control, got.pad);
        std::string what = got.isKey    ? engine::keyLabel(got.key)
                           : got.isAxis ? engine::padAxisLabel(got.axis, got.rawSign)
                                        : "controller " + engine::padButtonLabel(got.pad);
        page->say(title + " is now " + what + (saved ? "." : ", for this run only: the bindings could not be saved."));
      },
      axes);
}

void ControlsPage::ResetControls() {
  auto* in = engine().subsystem<engine::Input>();
  if (!in) return;
  menus::playClick(*this);
  if (auto* ui = engine::Ui::of(engine())) ui->focus().stopListening();
  waiting_ = false;
  say(in->resetBindings() ? "The game's own bindings are back."
                          : "The game's own bindings are back for this run; the file could not be removed.");
}
