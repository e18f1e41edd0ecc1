#include "engine/ui/ui_focus.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/render/painter.h"
#include "engine/ui/button.h"
#include "engine/ui/button_shortcut.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/on_screen_controls.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_rect.h"

namespace engine {

namespace {

// A held direction moves once, then again after a pause and on at a steady pace.
constexpr float kRepeatDelay = 0.4f;
constexpr float kRepeatEvery = 0.12f;
constexpr float kStickPush = 0.5f;
constexpr size_t kHistory = 8;
// A stick or trigger binds when moved this far, once it was seen under the rest mark.
constexpr float kAxisBind = 0.75f;
constexpr float kAxisRest = 0.3f;
// Columns of buttons further apart than this share of the screen's width
// stand on their own.
constexpr float kColumnGap = 0.05f;

const Registration<FocusStart> kFocusStart("FocusStart", [](auto&) {});

const Color kFocusColor{1.0f, 0.78f, 0.24f, 1};
const Color kHoverColor{1, 1, 1, 0.55f};

Vec2 centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

Rect screenRectOf(const Button& b) {
  if (auto* r = b.getComponent<UiRect>()) return r->screenRect();
  return {};
}

Rect grown(const Rect& r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

Rect joined(const Rect& a, const Rect& b) {
  float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// What the ring goes round: the button and what is drawn as part of it (a
// round button's name below it), so the ring never runs through its label.
// Buttons inside it are their own.
void growOver(const Object& o, Rect& r) {
  for (auto& child : o.children()) {
    if (!child->activeSelf() || child->getComponent<Button>()) continue;
    auto* g = child->getComponent<Graphic>();
    auto* rect = child->getComponent<UiRect>();
    if (g && g->enabled() && rect) {
      Rect c = rect->screenRect();
      if (c.w > 0 && c.h > 0) r = joined(r, c);
    }
    growOver(*child, r);
  }
}

Rect ringOf(const Button& b) {
  Rect r = screenRectOf(b);
  growOver(b.object(), r);
  return r;
}

}  // namespace

UiFocus::UiFocus(Ui& ui) : ui_(ui) {}

std::vector<Button*> UiFocus::candidates() const {
  std::vector<Ui::Item> items = ui_.layout();  // a copy: pressing may change it
  std::vector<Button*> out;
  std::vector<Rect> rects;
  for (auto& it : items) {
    if (!it.graphic->raycastTarget) continue;
    Button* b = Ui::buttonFor(it.graphic);
    if (!b || !b->isInteractable() || !b->isActiveAndEnabled()) continue;
    if (std::find(out.begin(), out.end(), b) != out.end()) continue;
    if (OnScreenControls::over(b->object())) continue;
    Rect r = screenRectOf(*b);
    if (r.w <= 0 || r.h <= 0) continue;
    // Only where a press at its centre would land: a page over it keeps the focus out.
    if (Ui::buttonFor(Ui::hit(items, centre(r))) != b) continue;
    out.push_back(b);
    rects.push_back(r);
  }
  // The order hangs only on where the buttons stand, so it is worked out
  // again only when that changes.
  const float gap = kColumnGap * ui_.screenSize().x;
  KeptOrder& k = keptOrder_;
  if (gap != k.columnGap || rects != k.rects) {
    k.rects = rects;
    k.columnGap = gap;
    k.order = orderOf(rects, gap);
  }
  return inOrder(out, k.order);
}

void UiFocus::readingOrder(std::vector<Button*>& buttons, float columnGap) {
  std::vector<Rect> rects(buttons.size());
  for (size_t i = 0; i < buttons.size(); ++i) rects[i] = screenRectOf(*buttons[i]);
  buttons = inOrder(buttons, orderOf(rects, columnGap));
}

std::vector<Button*> UiFocus::inOrder(const std::vector<Button*>& buttons, const std::vector<size_t>& order) {
  std::vector<Button*> sorted;
  sorted.reserve(buttons.size());
  for (size_t i : order) sorted.push_back(buttons[i]);
  return sorted;
}

std::vector<size_t> UiFocus::orderOf(const std::vector<Rect>& rects, float columnGap) {
  // Columns: buttons whose spans across overlap, or come within the gap of
  // each other, stand in one column (a form's switches beside its steppers).
  std::vector<size_t> column(rects.size());
  for (size_t i = 0; i < column.size(); ++i) column[i] = i;
  auto root = [&](size_t i) {
    while (column[i] != i) i = column[i] = column[column[i]];
    return i;
  };
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = i + 1; j < rects.size(); ++j)
      if (rects[i].x < rects[j].x + rects[j].w + columnGap && rects[j].x < rects[i].x + rects[i].w + columnGap)
        column[root(i)] = root(j);
  for (size_t i = 0; i < column.size(); ++i) column[i] = root(i);
  auto sameRow = [](float a, float b) { return std::abs(a - b) <= 8; };
  // The rows each column of two or more has; a page whose columns have
  // their rows level with each other (a grid) reads row by row, one whose
  // columns each stack their own way (side bars beside a middle) reads
  // column by column, so the walk does not zigzag between them.
  bool byColumns = false;
  std::vector<std::vector<float>> rows;  // per column root with 2+ buttons
  for (size_t c = 0; c < column.size() && !byColumns; ++c) {
    if (column[c] != c) continue;
    std::vector<float> ys;
    for (size_t i = 0; i < column.size(); ++i)
      if (column[i] == c) {
        float y = centre(rects[i]).y;
        if (std::none_of(ys.begin(), ys.end(), [&](float o) { return sameRow(o, y); })) ys.push_back(y);
      }
    if (ys.size() < 2) continue;
    for (auto& other : rows) {
      bool level = other.size() == ys.size() && std::all_of(ys.begin(), ys.end(), [&](float y) {
                     return std::any_of(other.begin(), other.end(), [&](float o) { return sameRow(o, y); });
                   });
      if (!level) byColumns = true;
    }
    rows.push_back(std::move(ys));
  }
  // A column is placed by its left edge.
  std::vector<float> left(rects.size(), 0);
  for (size_t i = 0; i < rects.size(); ++i) left[i] = rects[i].x;
  for (size_t i = 0; i < rects.size(); ++i) left[column[i]] = std::min(left[column[i]], rects[i].x);
  std::vector<size_t> order(rects.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Within a column (or the whole page read by rows): rows from the top,
  // centres within a few pixels sharing a row, then left to right.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (byColumns && column[a] != column[b]) return left[column[a]] < left[column[b]];
    Vec2 ca = centre(rects[a]), cb = centre(rects[b]);
    if (!sameRow(ca.y, cb.y)) return ca.y < cb.y;
    return ca.x < cb.x;
  });
  return order;
}

void UiFocus::focus(Button* b) {
  focused_ = Handle<Button>(b);
  visible_ = b != nullptr;
  if (b) remember(b);
}

void UiFocus::remember(Button* b) {
  std::erase_if(history_, [&](const Handle<Button>& h) { return !h || h.get() == b; });
  history_.emplace_back(b);
  if (history_.size() > kHistory) history_.erase(history_.begin());
}

// Where the focus goes when it has none here: back to the button the player
// was on before a page covered it, else the page's default button (the one
// Enter works by its shortcut), else the first in reading order.
Button* UiFocus::pick(const std::vector<Button*>& cands) const {
  if (cands.empty()) return nullptr;
  for (auto it = history_.rbegin(); it != history_.rend(); ++it)
    if (Button* b = it->get(); b && std::find(cands.begin(), cands.end(), b) != cands.end()) return b;
  return pickDefault(cands);
}

Button* UiFocus::pickDefault(const std::vector<Button*>& cands) const {
  if (cands.empty()) return nullptr;
  for (Button* b : cands)
    if (auto* s = b->getComponent<FocusStart>(); s && s->enabled()) return b;
  Input* in = ui_.engine().subsystem<Input>();
  if (in) {
    for (Button* b : cands)
      for (ButtonShortcut* s : b->object().getComponents<ButtonShortcut>()) {
        if (s->input.empty() || !in->hasButton(s->input)) continue;
        const auto& keys = in->inputMap().buttons.at(s->input).keys;
        if (std::find(keys.begin(), keys.end(), Key::Return) != keys.end()) return b;
      }
  }
  return cands.front();
}

void UiFocus::notePages() {
  Engine& e = ui_.engine();
  if (e.structureVersion() == pagesVersion_) return;
  pagesVersion_ = e.structureVersion();
  pagesNow_.clear();
  e.forEachObjectOfType<Canvas>([&](Canvas& c) {
    if (!c.enabled() || !c.object().activeInHierarchy()) return;
    size_t first = pagesNow_.pages.size();
    for (auto& child : c.object().children())
      if (child->activeSelf() && !child->destroyRequested() && !child->getComponent<Button>())
        pagesNow_.pages.emplace_back(child.get());
    pagesNow_.canvases.emplace_back(Handle<Canvas>(&c), pagesNow_.pages.size() - first);
    // Where this canvas's pages were at the last look; a canvas seen for the
    // first time (a scene starting) opens nothing: its pages were there already.
    size_t at = 0;
    bool seen = false;
    size_t count = 0;
    for (auto& [canvas, n] : pages_.canvases) {
      if (canvas.get() == &c) {
        seen = true;
        count = n;
        break;
      }
      at += n;
    }
    if (!seen) return;
    auto was = pages_.pages.begin() + static_cast<std::ptrdiff_t>(at);
    for (size_t i = first; i < pagesNow_.pages.size(); ++i) {
      Object* page = pagesNow_.pages[i].get();
      bool before = std::any_of(was, was + static_cast<std::ptrdiff_t>(count),
                                [&](const Handle<Object>& o) { return o.get() == page; });
      // Only a page with buttons takes the focus, not an overlay opening with it.
      if (!before && !page->getComponentsInChildren<Button>(false).empty()) opened_ = pagesNow_.pages[i];
    }
  });
  std::swap(pages_, pagesNow_);
}

Button* UiFocus::move(Button* from, Dir d, const std::vector<Button*>& cands) const {
  if (cands.empty()) return nullptr;
  auto at = std::find(cands.begin(), cands.end(), from);
  if (at == cands.end()) return pick(cands);
  if (d == Dir::Next) return ++at == cands.end() ? cands.front() : *at;
  if (d == Dir::Previous) return at == cands.begin() ? cands.back() : *(at - 1);

  Vec2 axis = d == Dir::Up ? Vec2{0, -1} : d == Dir::Down ? Vec2{0, 1} : d == Dir::Left ? Vec2{-1, 0} : Vec2{1, 0};
  Vec2 c = centre(screenRectOf(*from));
  // Within 45 degrees of the arrow first, then anywhere on its side, and
  // with nothing on that side round to the far end of the row or column.
  enum Tier { Ahead, Aside, Round };
  Button* best[3] = {nullptr, nullptr, nullptr};
  float bestScore[3] = {0, 0, 0};
  for (Button* b : cands) {
    if (b == from) continue;
    Vec2 p = centre(screenRectOf(*b));
    float along = (p.x - c.x) * axis.x + (p.y - c.y) * axis.y;
    float across = std::abs((p.x - c.x) * axis.y - (p.y - c.y) * axis.x);
    // Straight ahead beats a little nearer but off to the side; round the
    // edge, the farthest back in the same line wins.
    float score = along + 2 * across;
    Tier t = along > 1 ? (across < along ? Ahead : Aside) : Round;
    if (!best[t] || score < bestScore[t]) best[t] = b, bestScore[t] = score;
  }
  for (Button* b : best)
    if (b) return b;
  return from;
}

UiFocus::Dir UiFocus::direction(Input& in) {
  bool shift = in.keyHeld(Key::LeftShift) || in.keyHeld(Key::RightShift);
  if (in.keyPressed(Key::Tab)) return shift ? Dir::Previous : Dir::Next;

  auto heldDir = [&]() {
    if (in.keyHeld(Key::Up) || in.padHeld(PadButton::DpadUp)) return Dir::Up;
    if (in.keyHeld(Key::Down) || in.padHeld(PadButton::DpadDown)) return Dir::Down;
    if (in.keyHeld(Key::Left) || in.padHeld(PadButton::DpadLeft)) return Dir::Left;
    if (in.keyHeld(Key::Right) || in.padHeld(PadButton::DpadRight)) return Dir::Right;
    return Dir::None;
  };
  Dir now = Dir::None;
  if (in.keyPressed(Key::Up) || in.padPressed(PadButton::DpadUp)) now = Dir::Up;
  else if (in.keyPressed(Key::Down) || in.padPressed(PadButton::DpadDown)) now = Dir::Down;
  else if (in.keyPressed(Key::Left) || in.padPressed(PadButton::DpadLeft)) now = Dir::Left;
  else if (in.keyPressed(Key::Right) || in.padPressed(PadButton::DpadRight)) now = Dir::Right;

  // The stick moves the focus when pushed past half way, once per push.
  float sx = in.padAxis(PadAxis::LeftX), sy = in.padAxis(PadAxis::LeftY);
  Dir stick = Dir::None;
  if (std::abs(sx) >= kStickPush || std::abs(sy) >= kStickPush)
    stick = std::abs(sx) > std::abs(sy) ? (sx < 0 ? Dir::Left : Dir::Right) : (sy < 0 ? Dir::Up : Dir::Down);
  if (stick != Dir::None && stick != stick_ && now == Dir::None) now = stick;
  stick_ = stick;

  float dt = ui_.engine().time().unscaledDeltaTime;
  if (now != Dir::None) {
    held_ = now;
    repeatIn_ = kRepeatDelay;
    return now;
  }
  Dir still = heldDir();
  if (still == Dir::None) still = stick;
  if (still == Dir::None || still != held_) {
    held_ = Dir::None;
    return Dir::None;
  }
  repeatIn_ -= dt;
  if (repeatIn_ > 0) return Dir::None;
  repeatIn_ += kRepeatEvery;
  return held_;
}

void UiFocus::claimBoundTo(const Input& in, Key k) {
  for (auto& [name, b] : in.inputMap().buttons)
    if (std::find(b.keys.begin(), b.keys.end(), k) != b.keys.end()) claimed_.push_back(name);
}

void UiFocus::claimBoundTo(const Input& in, PadButton p) {
  for (auto& [name, b] : in.inputMap().buttons)
    if (std::find(b.pad.begin(), b.pad.end(), p) != b.pad.end()) claimed_.push_back(name);
}

bool UiFocus::claims(const std::string& inputName) const {
  return std::find(claimed_.begin(), claimed_.end(), inputName) != claimed_.end();
}

void UiFocus::listen(Listener l, bool axes) {
  listener_ = std::move(l);
  listenAxes_ = axes;
  Input* in = ui_.engine().subsystem<Input>();
  for (size_t a = 0; a < axisRested_.size(); ++a)
    axisRested_[a] = in && std::abs(in->padAxis(static_cast<PadAxis>(a))) < kAxisRest;
}

bool UiFocus::capture(Input& in) {
  CapturedInput got;
  bool any = false;
  if (in.keyPressed(Key::Escape) || in.padPressed(PadButton::Back) || in.pointerPressed(0)) {
    got.cancelled = true;
    any = true;
  }
  for (size_t k = 1; !any && k < static_cast<size_t>(Key::Count); ++k) {
    if (!in.keyPressed(static_cast<Key>(k))) continue;
    got.isKey = true;
    got.key = static_cast<Key>(k);
    any = true;
  }
  for (size_t p = 0; !any && p < static_cast<size_t>(PadButton::Count); ++p) {
    if (!in.padPressed(static_cast<PadButton>(p))) continue;
    got.pad = static_cast<PadButton>(p);
    any = true;
  }
  for (size_t a = 0; a < axisRested_.size(); ++a) {
    float v = in.padAxis(static_cast<PadAxis>(a));
    if (std::abs(v) < kAxisRest) {
      axisRested_[a] = true;
    } else if (!any && listenAxes_ && axisRested_[a] && std::abs(v) >= kAxisBind) {
      got.isAxis = true;
      got.axis = static_cast<PadAxis>(a);
      got.rawSign = v < 0 ? -1 : 1;
      any = true;
    }
  }
  // A stick still pushed when the listener is done must not move the focus as a fresh push.
  direction(in);
  held_ = Dir::None;
  // Whatever is pressed while listening is the listener's alone, the back key too.
  in.claimBack();
  if (!any) return false;
  Listener l = std::move(listener_);
  listener_ = nullptr;
  l(got);
  return true;
}

bool UiFocus::step(Input& in) {
  claimed_.clear();
  notePages();
  if (listener_) {
    capture(in);
    return false;
  }
  InputDevice dev = in.lastDevice();
  bool keys = dev == InputDevice::Keyboard || dev == InputDevice::Pad;
  if (!keys) visible_ = false;

  Dir d = direction(in);
  Key activateKey = in.keyPressed(Key::Return) ? Key::Return : in.keyPressed(Key::Space) ? Key::Space : Key::None;
  bool activatePad = in.padPressed(PadButton::A);
  bool activate = activateKey != Key::None || activatePad;

  if (pressedBy_ && (in.keyReleased(Key::Return) || in.keyReleased(Key::Space) || in.padReleased(PadButton::A))) {
    if (in.keyReleased(Key::Return)) claimBoundTo(in, Key::Return);
    if (in.keyReleased(Key::Space)) claimBoundTo(in, Key::Space);
    if (in.padReleased(PadButton::A)) claimBoundTo(in, PadButton::A);
    Handle<Button> b = pressedBy_;
    pressedBy_ = {};
    if (b && b->pressedByShortcut()) {
      auto cands = candidates();
      b->releaseFromShortcut(std::find(cands.begin(), cands.end(), b.get()) != cands.end());
    }
  }

  // Nothing to do unless the focus is asked for, or shown and may have lost its button.
  if (!keys || (d == Dir::None && !(visible_ && (activate || focused_)))) {
    if (focused_ && !focused_->isActiveAndEnabled()) focused_ = {};
    return true;
  }
  auto cands = candidates();
  if (cands.empty()) {
    // Arrows held in play (the rider's gas) must not run on into a page
    // that opens under them, nor show a focus there before the player asks.
    held_ = Dir::None;
    focused_ = {};
    return true;
  }
  Button* cur = focused_.get();
  if (cur && std::find(cands.begin(), cands.end(), cur) == cands.end()) cur = nullptr;
  // A page that opened starts on its own first button, never on one beside
  // it (the HUD's resume button over the pause page), nor where the focus
  // was the last time the page was up.
  std::vector<Button*> fresh;
  if (Object* page = opened_.get(); page && page->activeInHierarchy()) {
    for (Button* b : cands)
      for (Object* o = &b->object(); o; o = o->parent())
        if (o == page) {
          fresh.push_back(b);
          break;
        }
    // Its buttons may not be there yet (still being laid out): it waits for them.
    if (!fresh.empty()) {
      cur = nullptr;
      opened_ = {};
    }
  } else {
    opened_ = {};
  }
  if (!cur) {
    // A page opened or closed under the focus: it goes to the new page's
    // buttons (or back to where it was), and the key only shows it there.
    cur = fresh.empty() ? pick(cands) : pickDefault(fresh);
    focused_ = Handle<Button>(cur);
    remember(cur);
    if (d != Dir::None) visible_ = true;
    d = Dir::None;
  }
  if (d != Dir::None && !visible_) {
    // The first move only shows the focus, where it was before the mouse took over.
    visible_ = true;
    d = Dir::None;
  }
  if (d != Dir::None) {
    cur = move(cur, d, cands);
    focused_ = Handle<Button>(cur);
    remember(cur);
  }
  // Enter and the rest press the focused button only once the player has
  // moved the focus; before that they work the page's shortcuts as ever.
  if (activate && visible_ && !pressedBy_) {
    if (activateKey != Key::None) claimBoundTo(in, activateKey);
    if (activatePad) claimBoundTo(in, PadButton::A);
    if (cur->pressFromShortcut()) pressedBy_ = Handle<Button>(cur);
  }
  return true;
}

void UiFocus::paint(Painter& painter) const {
  Input* in = ui_.engine().subsystem<Input>();
  if (!in) return;
  InputDevice dev = in->lastDevice();
  if (visible_ && focused_ && focused_->isActiveAndEnabled()) {
    Rect r = grown(ringOf(*focused_), 5);
    painter.strokeRect(r, 4, kFocusColor);
  }
  if (dev == InputDevice::Pointer) {
    Vec2 screen = ui_.screenSize();
    Vec2 p = in->pointerNormalized();
    Button* hover = ui_.buttonAt({p.x * screen.x, p.y * screen.y});
    if (hover && hover->isInteractable() && !OnScreenControls::over(hover->object()))
      painter.strokeRect(grown(ringOf(*hover), 3), 3, kHoverColor);
  }
  if (dev != InputDevice::Keyboard && dev != InputDevice::Pad) return;
  // Key hints on the on-screen controls, for the device in the player's hands.
  std::vector<Ui::Item> items = ui_.layout();  // a copy: pressing may change it
  std::vector<Button*> done;
  for (auto& it : items) {
    if (!it.graphic->raycastTarget) continue;
    Button* b = Ui::buttonFor(it.graphic);
    if (!b || std::find(done.begin(), done.end(), b) != done.end()) continue;
    done.push_back(b);
    OnScreenControls* controls = OnScreenControls::over(b->object());
    if (!controls || controls->hidden() || !b->isInteractable()) continue;
    Rect r = screenRectOf(*b);
    if (r.w <= 0 || Ui::buttonFor(Ui::hit(items, centre(r))) != b) continue;
    std::string label;
    for (ButtonShortcut* s : b->object().getComponents<ButtonShortcut>()) {
      if (!s->isActiveAndEnabled()) continue;
      if (!s->input.empty()) {
        if (dev == InputDevice::Keyboard) {
          auto keys = in->controlKeys(s->input);
          if (!keys.empty()) label = keyLabel(keys.front());
        } else {
          auto pad = in->controlPad(s->input);
          if (!pad.empty()) label = padButtonLabel(pad.front());
        }
      }
      if (label.empty() && s->back) label = dev == InputDevice::Keyboard ? "Esc" : "B";
      if (!label.empty()) break;
    }
    if (label.empty()) continue;
    float size = std::max(12.0f, 18.0f * it.scaleFactor);
    Vec2 text = painter.measureText(label, size, true);
    Rect badge{r.x + r.w - text.x * 0.5f - size * 0.9f, r.y - size * 0.3f, text.x + size * 0.9f, size * 1.4f};
    painter.fillRoundRect(badge, badge.h / 2, Color{0.05f, 0.07f, 0.12f, 0.85f});
    TextStyle style;
    style.size = size;
    style.color = Color{1, 0.9f, 0.55f, 1};
    style.align = {0.5f, 0.5f};
    style.bold = true;
    style.wrap = false;
    painter.drawText(label, badge, style);
  }
}

}  // namespace engine
