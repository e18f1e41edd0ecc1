#include "engine/ui/ui.h"

#include <algorithm>
#include <optional>

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/ui/button.h"
#include "engine/ui/button_shortcut.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/on_screen_controls.h"
#include "engine/ui/ui_focus.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_rect.h"

namespace engine {

namespace {

const SubsystemRegistration kUiRegistered("Ui", [](Engine& e) { return std::make_unique<Ui>(e); });

constexpr int kMousePointer = -1;

// What a rectangle's layout is made of, to see whether it moved.
struct RectShape {
  Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
  explicit RectShape(const UiRect& r)
      : anchorMin(r.anchorMin),
        anchorMax(r.anchorMax),
        pivot(r.pivot),
        sizeDelta(r.sizeDelta),
        anchoredPosition(r.anchoredPosition) {}
  bool operator==(const RectShape&) const = default;
};

}  // namespace

// The layout with everything it was worked out from that the scenes' change
// count does not cover: fields the game sets directly and transforms.
struct Ui::Layout {
  bool built = false;
  uint64_t structure = 0;
  Vec2 screen;
  struct Placed {
    const Object* object;
    uint64_t transform;
    const UiRect* rect;
    std::optional<RectShape> shape;
  };
  struct Sized {
    const Canvas* canvas;
    int sortingOrder;
    const CanvasScaler* scaler;
    Vec2 referenceResolution;
    float matchWidthOrHeight;
  };
  std::vector<Placed> placed;
  std::vector<Sized> canvases;
  std::vector<Item> items;
  // Working space of a rebuild, kept so that a rebuild of a layout whose
  // size was met before asks nothing of the heap.
  std::vector<Canvas*> roots;
  std::vector<Graphic*> graphics;
  std::vector<Rect> rects;
  std::vector<float> scales;

  void startOver(Vec2 screenNow, uint64_t structureNow) {
    built = false;
    structure = structureNow;
    screen = screenNow;
    placed.clear();
    canvases.clear();
    items.clear();
    roots.clear();
    graphics.clear();
    rects.clear();
    scales.clear();
  }

  void watchCanvas(const Canvas& c) {
    const CanvasScaler* sc = c.scaler();
    canvases.push_back(
        {&c, c.sortingOrder, sc, sc ? sc->referenceResolution : Vec2{}, sc ? sc->matchWidthOrHeight : 0.0f});
  }
  UiFrame frameOfChild(const UiFrame& parent, const Object& o) {
    const UiRect* r = o.getComponent<UiRect>();
    placed.push_back({&o, o.transform().version(), r, r ? std::optional<RectShape>(*r) : std::nullopt});
    return childFrame(parent, o);
  }
  // Pointers are read only while the change count says they all still live.
  bool holds(Engine& e, Vec2 screenNow) const {
    if (!built || structure != e.structureVersion() || !(screen == screenNow)) return false;
    for (const Sized& s : canvases) {
      if (s.canvas->sortingOrder != s.sortingOrder) return false;
      if (s.scaler && (!(s.scaler->referenceResolution == s.referenceResolution) ||
                       s.scaler->matchWidthOrHeight != s.matchWidthOrHeight))
        return false;
    }
    for (const Placed& p : placed) {
      if (p.object->transform().version() != p.transform) return false;
      if (p.rect && !(RectShape(*p.rect) == *p.shape)) return false;
    }
    return true;
  }
};

namespace {

void visit(Ui::Layout& watch, const Object& o, const UiFrame& frame, Vec2 canvasSize, float sf,
           std::vector<Graphic*>& gs, std::vector<Rect>& rects, std::vector<float>& scales) {
  for (auto& c : o.components()) {
    auto* g = componentAs<Graphic>(c.get());
    if (!g || !g->enabled() || g->destroyRequested()) continue;
    gs.push_back(g);
    rects.push_back(canvasToScreen(frame.canvasRect(), canvasSize, sf));
    scales.push_back(sf * std::abs(frame.scale.y));
  }
  for (auto& child : o.children()) {
    if (!child->activeSelf() || child->destroyRequested()) continue;
    if (auto* nested = child->getComponent<Canvas>(); nested && nested->enabled()) {
      watch.watchCanvas(*nested);
      UiFrame root = rootFrame(nested, child->home());
      float nsf = nested->scaleFactor();
      visit(watch, *child, root, {root.local.w, root.local.h}, nsf, gs, rects, scales);
    } else {
      visit(watch, *child, watch.frameOfChild(frame, *child), canvasSize, sf, gs, rects, scales);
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

const std::vector<Ui::Item>& Ui::layout() const {
  auto& kept = layout_;
  if (!kept) kept = std::make_unique<Layout>();
  Vec2 screen = screenSize();
  if (kept->holds(engine(), screen)) return kept->items;
  // Worked out in the spare, which then becomes the kept one: its buffers
  // have grown to the size of layouts met before, and a caller still holding
  // the old items finds them untouched until the next rebuild.
  if (!spareLayout_) spareLayout_ = std::make_unique<Layout>();
  Layout& fresh = *spareLayout_;
  fresh.startOver(screen, engine().structureVersion());
  collect(fresh);
  // Working it out looks components up, which never counts as a change.
  fresh.built = fresh.structure == engine().structureVersion();
  std::swap(kept, spareLayout_);
  ++layoutBuilds_;
  return kept->items;
}

Vec2 Ui::screenSize() const {
  if (screenSize_.x > 0 && screenSize_.y > 0) return screenSize_;
  if (Render* r = engine().subsystem<Render>()) return {static_cast<float>(r->width()), static_cast<float>(r->height())};
  if (Input* in = engine().subsystem<Input>())
    return {static_cast<float>(in->windowWidth()), static_cast<float>(in->windowHeight())};
  return {1280, 720};
}

void Ui::collect(Layout& watch) const {
  std::vector<Canvas*>& roots = watch.roots;
  engine().forEachObjectOfType<Canvas>([&](Canvas& canvas) {
    Canvas* c = &canvas;
    if (!c->enabled()) return;
    const Object* p = c->object().parent();
    bool nested = false;
    for (; p && !nested; p = p->parent()) nested = p->getComponent<Canvas>() != nullptr;
    if (!nested) roots.push_back(c);
  });
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });

  std::vector<Graphic*>& gs = watch.graphics;
  std::vector<Rect>& rects = watch.rects;
  std::vector<float>& scales = watch.scales;
  for (Canvas* c : roots) {
    watch.watchCanvas(*c);
    UiFrame root = rootFrame(c, &engine());
    visit(watch, c->object(), root, {root.local.w, root.local.h}, c->scaleFactor(), gs, rects, scales);
  }
  for (size_t i = 0; i < gs.size(); ++i) watch.items.push_back({gs[i], rects[i], scales[i]});
}

std::vector<Graphic*> Ui::drawList() const {
  std::vector<Graphic*> out;
  for (auto& it : layout()) out.push_back(it.graphic);
  return out;
}

void Ui::paint(Painter& painter) const {
  // A copy, so that whatever a graphic's painting changes cannot pull the
  // kept layout from under the loop.
  painting_ = layout();
  for (auto& it : painting_)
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

Graphic* Ui::hitTest(Vec2 screenPoint) const { return hit(layout(), screenPoint); }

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
  // A press may change the layout, so each question asks the kept one anew.
  auto over = [&](Vec2 p) { return hitTest(p) != nullptr; };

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
