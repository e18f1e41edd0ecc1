#include "engine/ui/ui.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/ui/button.h"
#include "engine/ui/button_shortcut.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/on_screen_controls.h"
#include "engine/ui/ui_focus.h"
#include "engine/ui/ui_layout.h"

namespace engine {

namespace {

const SubsystemRegistration kUiRegistered("Ui", [](Engine& e) { return std::make_unique<Ui>(e); });

constexpr int kMousePointer = -1;

void visit(const Object& o, const UiFrame& frame, Vec2 canvasSize, float sf, std::vector<Graphic*>& gs,
           std::vector<Rect>& rects, std::vector<float>& scales) {
  for (auto& c : o.components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (!g || !g->enabled() || g->destroyRequested()) continue;
    gs.push_back(g);
    rects.push_back(canvasToScreen(frame.canvasRect(), canvasSize, sf));
    scales.push_back(sf * std::abs(frame.scale.y));
  }
  for (auto& child : o.children()) {
    if (!child->activeSelf() || child->destroyRequested()) continue;
    if (auto* nested = child->getComponent<Canvas>(); nested && nested->enabled()) {
      UiFrame root = rootFrame(nested, child->home());
      float nsf = nested->scaleFactor();
      visit(*child, root, {root.local.w, root.local.h}, nsf, gs, rects, scales);
    } else {
      visit(*child, childFrame(frame, *child), canvasSize, sf, gs, rects, scales);
    }
  }
}

}  // namespace

Ui::Ui(Engine& e) : Subsystem(e), focus_(std::make_unique<UiFocus>(*this)) {
  // Drawn by the drawing subsystem over the world; the flag keeps a late
  // overlay call from reaching a UI that is gone.
  if (Render* r = e.subsystem<Render>()) {
    std::weak_ptr<bool> alive = alive_;
    r->addOverlay([this, alive](Painter& p) {
      if (alive.lock()) paint(p);
    }, 0);
  }
}

Ui::~Ui() = default;

Vec2 Ui::screenSize() const {
  if (screenSize_.x > 0 && screenSize_.y > 0) return screenSize_;
  if (Render* r = engine().subsystem<Render>()) return {static_cast<float>(r->width()), static_cast<float>(r->height())};
  if (Input* in = engine().subsystem<Input>())
    return {static_cast<float>(in->windowWidth()), static_cast<float>(in->windowHeight())};
  return {1280, 720};
}

std::vector<Ui::Item> Ui::collect() const {
  std::vector<Canvas*> roots;
  for (Canvas* c : engine().findObjectsOfType<Canvas>()) {
    if (!c->enabled()) continue;
    const Object* p = c->object().parent();
    bool nested = false;
    for (; p && !nested; p = p->parent()) nested = p->getComponent<Canvas>() != nullptr;
    if (!nested) roots.push_back(c);
  }
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });

  std::vector<Graphic*> gs;
  std::vector<Rect> rects;
  std::vector<float> scales;
  for (Canvas* c : roots) {
    UiFrame root = rootFrame(c, &engine());
    visit(c->object(), root, {root.local.w, root.local.h}, c->scaleFactor(), gs, rects, scales);
  }
  std::vector<Item> items;
  items.reserve(gs.size());
  for (size_t i = 0; i < gs.size(); ++i) items.push_back({gs[i], rects[i], scales[i]});
  return items;
}

std::vector<Graphic*> Ui::drawList() const {
  std::vector<Graphic*> out;
  for (auto& it : collect()) out.push_back(it.graphic);
  return out;
}

void Ui::paint(Painter& painter) const {
  for (auto& it : collect())
    if (!OnScreenControls::hides(*it.graphic)) it.graphic->paint(painter, it.screen, it.scaleFactor);
  focus_->paint(painter);
}

Graphic* Ui::hit(const std::vector<Item>& items, Vec2 p) {
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (it->graphic->raycastTarget && it->screen.contains(p)) return it->graphic;
  return nullptr;
}

Button* Ui::buttonFor(Graphic* g) {
  // The press goes to the nearest button at or above what was hit, within its canvas.
  for (Object* o = g ? &g->object() : nullptr; o; o = o->parent()) {
    if (auto* b = o->getComponent<Button>(); b && b->enabled()) return b;
    if (o->getComponent<Canvas>()) break;
  }
  return nullptr;
}

Graphic* Ui::hitTest(Vec2 screenPoint) const { return hit(collect(), screenPoint); }

Button* Ui::buttonAt(Vec2 screenPoint) const { return buttonFor(hitTest(screenPoint)); }

void Ui::pointerDown(int id, Vec2 p) {
  Graphic* g = hitTest(p);
  if (!g) return;
  pressTaken_ = true;
  pointerOverUi_ = true;
  Button* b = buttonFor(g);
  if (!b) return;
  if (auto old = pressedBy_.find(id); old != pressedBy_.end() && old->second && old->second.get() != b)
    old->second->pointerUp(false);
  pressedBy_[id] = b;
  b->pointerDown();
}

void Ui::pointerUp(int id, Vec2 p) {
  auto it = pressedBy_.find(id);
  if (it == pressedBy_.end()) return;
  Handle<Button> b = it->second;
  pressedBy_.erase(it);
  if (b) b->pointerUp(buttonAt(p) == b.get());
}

void Ui::pointerMove(int, Vec2 p) { pointerOverUi_ = pointerOverUi_ || hitTest(p) != nullptr; }

void Ui::beginFrame() {
  pressTaken_ = false;
  pointerOverUi_ = false;
  readInput();
  Input* in = engine().subsystem<Input>();
  if (in && !focus_->step(*in)) return;
  applyShortcuts();
}

void Ui::addShortcut(ButtonShortcut& s) {
  for (auto& h : shortcuts_)
    if (h.get() == &s) return;
  shortcuts_.emplace_back(&s);
}

void Ui::removeShortcut(ButtonShortcut& s) {
  std::erase_if(shortcuts_, [&](const Handle<ButtonShortcut>& h) { return !h || h.get() == &s; });
}

void Ui::applyShortcuts() {
  Input* in = engine().subsystem<Input>();
  if (!in || shortcuts_.empty()) return;
  // A press may show or hide pages whose shortcuts join or leave the list.
  auto now = shortcuts_;
  for (auto& h : now)
    if (ButtonShortcut* s = h.get(); s && s->isActiveAndEnabled()) s->apply(*in);
}

void Ui::readInput() {
  Input* in = engine().subsystem<Input>();
  if (!in) return;
  Vec2 screen = screenSize();
  auto px = [&](Vec2 n) { return Vec2{n.x * screen.x, n.y * screen.y}; };
  auto items = collect();
  auto over = [&](Vec2 p) { return hit(items, p) != nullptr; };

  if (in->touchCount() > 0) {
    // The pointer mirrors the first touch, so with touches down only they count.
    for (const TouchPoint& t : in->touches()) {
      int id = static_cast<int>(t.id & 0x7fffffff);
      Vec2 p = px(t.normalized);
      switch (t.phase) {
        case TouchPhase::Began:
          pointerDown(id, p);
          if (pressTaken_) in->claimPointer(0);
          break;
        case TouchPhase::Ended:
          pointerUp(id, p);
          break;
        default:
          break;
      }
      if (t.phase != TouchPhase::Ended && over(p)) pointerOverUi_ = true;
    }
    return;
  }
  Vec2 p = px(in->pointerNormalized());
  if (over(p)) pointerOverUi_ = true;
  if (in->pointerPressed(0)) {
    bool before = pressTaken_;
    pointerDown(kMousePointer, p);
    if (pressTaken_ && !before) in->claimPointer(0);
  }
  if (in->pointerReleased(0)) pointerUp(kMousePointer, p);
}

}  // namespace engine
