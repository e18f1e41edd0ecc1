/*
 * Lays out the controls page to suit its canvas and rebinds controls through the input subsystem.
 * The fit runs on enabling and on each update, but does its work only when the canvas size has
 * changed; the written layout is saved before the first change and is the base for every later
 * one. Remap starts a capture on the shared UI focus and returns at once, and the binding is made
 * later in the callback. The waiting flag spans that gap, so disabling the page or resetting the
 * controls can end the capture.
 */
#include "menus/ControlsPage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_label.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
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

// The one-column page, in canvas units: the part above the rows (title and
// column heads) and below them (status line and buttons), the margin kept
// round the page, and the rows' height between a floor (below it the two
// columns read better) and a ceiling.
constexpr float kAbove = 144;
constexpr float kBelow = 148;
constexpr float kMargin = 20;
constexpr float kRowMin = 36;
constexpr float kRowMax = 60;
constexpr float kPanelMaxWidth = 1240;
// Taller than wide by this much before one column is worth its height.
constexpr float kTall = 1.2f;

// Looks at direct children only and gives null when none matches, which is why the helpers below
// accept null: a page lacking one of the named parts still gets the rest laid out.
engine::Object* childNamed(engine::Object& o, const std::string& name) {
  for (auto& c : o.children())
    if (c->name() == name) return c.get();
  return nullptr;
}

void place(engine::Object* o, engine::Vec2 size, engine::Vec2 pos) {
  if (!o) return;
  if (auto* r = o->getComponent<engine::UiRect>()) {
    r->sizeDelta = size;
    r->anchoredPosition = pos;
  }
}

void typeSize(engine::Object* o, float size) {
  if (!o) return;
  if (auto* t = o->getComponent<engine::Text>()) t->fontSize = static_cast<int>(std::lround(size));
}

// The name has to begin with "Row" and the object has to carry a button, so a plain decoration
// with such a name is not counted as a row.
bool isRow(const engine::Object& o) { return o.name().rfind("Row", 0) == 0 && o.getComponent<engine::Button>(); }

}  // namespace

// A 1080 by 1920 canvas is tall enough, as 1080 * 1.2 is 1296. Its rows have 1920 - 40 - 144 - 148
// = 1588 units: 40 rows get 39 each and fit, 45 would get 35, under the floor of 36, and keep the
// two columns.
bool ControlsPage::fitsOneColumn(engine::Vec2 canvas, size_t rows) {
  return canvas.y >= canvas.x * kTall && oneColumnRowHeight(canvas, rows) >= kRowMin;
}

float ControlsPage::oneColumnRowHeight(engine::Vec2 canvas, size_t rows) {
  // Also keeps the division below away from zero.
  if (rows == 0) return kRowMax;
  float room = canvas.y - 2 * kMargin - kAbove - kBelow;
  return std::min(kRowMax, std::floor(room / static_cast<float>(rows)));
}

void ControlsPage::onEnable() { fit(); }

void ControlsPage::onUpdate() { fit(); }

void ControlsPage::fit() {
  auto* rect = getComponent<engine::UiRect>();
  engine::Canvas* canvas = rect ? rect->canvas() : nullptr;
  if (!canvas) return;
  engine::Vec2 size = canvas->size();
  if (size.x <= 0 || size.y <= 0) return;
  // The remembered size starts at zero and sizes of zero or less were turned away above, so the
  // first usable canvas is always laid out.
  if (size.x == laidFor_.x && size.y == laidFor_.y) return;
  laidFor_ = size;
  // Taken once, before anything is moved; a later copy would record the one-column layout as the
  // written one.
  if (written_.empty()) keepWritten();
  engine::Object* panel = childNamed(object(), "Panel");
  size_t rows = 0;
  if (panel)
    for (auto& c : panel->children()) rows += isRow(*c);
  if (panel && fitsOneColumn(size, rows)) {
    layOneColumn(size);
    oneColumn_ = true;
  } else {
    restoreWritten();
    oneColumn_ = false;
  }
}

void ControlsPage::keepWritten() {
  for (engine::UiRect* r : object().getComponentsInChildren<engine::UiRect>(true)) {
    Written w;
    w.rect = engine::Handle<engine::UiRect>(r);
    w.size = r->sizeDelta;
    w.pos = r->anchoredPosition;
    if (auto* t = r->getComponent<engine::Text>()) {
      w.text = engine::Handle<engine::Text>(t);
      w.fontSize = t->fontSize;
    }
    w.active = r->object().activeSelf();
    written_.push_back(w);
  }
}

void ControlsPage::restoreWritten() {
  for (Written& w : written_) {
    // A rectangle may have been destroyed since it was recorded.
    if (!w.rect) continue;
    w.rect->sizeDelta = w.size;
    w.rect->anchoredPosition = w.pos;
    if (w.text) w.text->fontSize = w.fontSize;
    // The page's own object is left out, since whether the page is showing is not part of its
    // layout.
    if (&w.rect->object() != &object() && w.rect->object().activeSelf() != w.active)
      w.rect->object().setActive(w.active);
  }
}

// One column down the page's whole height: the rows in reading order, the
// heads of the keys and controller columns over them once, then the status
// line and the buttons in a row at the foot.
void ControlsPage::layOneColumn(engine::Vec2 canvas) {
  // Starting from the written state keeps a change from one tall size to another from building on
  // the previous layout.
  restoreWritten();
  engine::Object* panel = childNamed(object(), "Panel");
  if (!panel) return;
  std::vector<engine::Object*> rows;
  for (auto& c : panel->children())
    if (isRow(*c)) rows.push_back(c.get());
  float rowH = oneColumnRowHeight(canvas, rows.size());
  float panelW = std::min(kPanelMaxWidth, canvas.x - 2 * kMargin);
  float panelH = kAbove + kBelow + rowH * static_cast<float>(rows.size());
  place(panel, {panelW, panelH}, {0, 0});
  float rowW = panelW - 40;
  // Positions count from the panel's middle with y upwards. Twelve rows of 60 make a panel 1012
  // high, so its top is at 506 and the first row's centre at 506 - 144 - 30 = 332.
  float top = panelH / 2;
  // The three columns of a row: its name, its keys, its controller buttons.
  const float nameX = 16, keysX = rowW * 0.335f, keysW = rowW * 0.3f, padX = rowW * 0.65f, padW = rowW * 0.335f;
  // Type shrinks with the row: at a height of 60 the names stop at the cap of 32, at 36 they come
  // to 21.6, rounded to 22.
  float nameType = std::min(32.0f, rowH * 0.6f), labelType = std::min(28.0f, rowH * 0.54f);
  for (size_t i = 0; i < rows.size(); ++i) {
    engine::Object* row = rows[i];
    place(row, {rowW, rowH - 6}, {0, top - kAbove - rowH * (static_cast<float>(i) + 0.5f)});
    engine::Object* name = childNamed(*row, "Name");
    place(name, {keysX - nameX - 8, rowH - 6}, {nameX, 0});
    typeSize(name, nameType);
    if (name)
      if (auto* t = name->getComponent<engine::Text>()) t->shrink = true;
    engine::Object* keys = childNamed(*row, "Keys");
    place(keys, {keysW, rowH - 6}, {keysX, 0});
    typeSize(keys, labelType);
    engine::Object* pad = childNamed(*row, "Pad");
    place(pad, {padW, rowH - 6}, {padX, 0});
    typeSize(pad, labelType);
  }
  float headY = top - kAbove + 22;
  // Inside a row x starts at the left edge, but the heads are placed by their centres from the
  // panel's middle. With a row 1000 wide the keys head lands at -500 + 335 + 150 = -15.
  float left = -rowW / 2;
  place(childNamed(*panel, "KeysHead1"), {keysW, 34}, {left + keysX + keysW / 2, headY});
  place(childNamed(*panel, "PadHead1"), {padW, 34}, {left + padX + padW / 2, headY});
  typeSize(childNamed(*panel, "KeysHead1"), 26);
  typeSize(childNamed(*panel, "PadHead1"), 26);
  for (const char* second : {"KeysHead2", "PadHead2"})
    if (engine::Object* o = childNamed(*panel, second)) o->setActive(false);
  float rowsEnd = top - kAbove - rowH * static_cast<float>(rows.size());
  place(childNamed(*panel, "Status"), {panelW - 60, 44}, {0, rowsEnd - 32});
  typeSize(childNamed(*panel, "Status"), 24);
  // The buttons at the foot, side by side across the page, their type a size up.
  float footY = -top + 24 + 36;
  struct Foot {
    const char* name;
    float share;
  } foot[] = {{"OnScreen", 0.4f}, {"Reset", 0.3f}, {"Back", 0.3f}};
  // The margins of 30 at each side and two gaps of 24 come off before the shares are dealt. A
  // panel 1040 wide leaves 932, so the buttons are 372.8, 279.6 and 279.6 wide and the last ends
  // at 490, just 30 short of the edge. The shares have to add up to 1 for this.
  float x = -panelW / 2 + 30, room = panelW - 60 - 2 * 24;
  for (const Foot& f : foot) {
    float w = room * f.share;
    engine::Object* b = childNamed(*panel, f.name);
    place(b, {w, 72}, {x + w / 2, footY});
    if (b)
      for (auto& c : b->children()) {
        place(c.get(), {w - 16, 72}, {0, 0});
        if (auto* t = c->getComponent<engine::Text>()) t->fontSize = 28;
      }
    x += w + 24;
  }
}

std::string ControlsPage::controlTitle(const std::string& control) {
  // "Horizontal-" becomes "Horizontal left/down"; the length test leaves a control named just "-"
  // as it is.
  if (control.size() > 1 && control.back() == '-') return control.substr(0, control.size() - 1) + " left/down";
  if (control.size() > 1 && control.back() == '+') return control.substr(0, control.size() - 1) + " right/up";
  return control;
}

// The name the page's own row gives the control (its label beside the one
// naming the control's keys), so the page speaks of what it shows.
std::string ControlsPage::titleOf(const std::string& control) const {
  // Goes from the label bound to the control up to its row, then across to the sibling called
  // "Name"; without such a text the title is made from the control's own name.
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
  // The focus is shared by the whole UI, so listening is stopped only when this page asked for it.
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
  // The capture can end after the page is gone, so the callback holds a handle and checks it
  // instead of keeping a bare pointer. The control and title are copied for the same reason.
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
        // Exactly one kind of binding is made, with a key tested first, then an axis, and a
        // controller button as what remains. A false result still leaves the new binding in use
        // for this run, as the message says.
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
  // Ends a pending capture first, so that the next key pressed is not bound on top of the restored
  // controls.
  if (auto* ui = engine::Ui::of(engine())) ui->focus().stopListening();
  waiting_ = false;
  say(in->resetBindings() ? "The game's own bindings are back."
                          : "The game's own bindings are back for this run; the file could not be removed.");
}
