/*
 * Lays out UI rectangles by walking from an object up to its nearest canvas, then composing one
 * frame per level on the way back down. The queries keep no result, so a changed field or scale
 * shows at the next call. Scale stays out of a frame's local rectangle and lives in its mapping to
 * the canvas, which is why size ignores it and canvasRect includes it.
 */
#include "engine/ui/ui_rect.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_layout.h"

namespace engine {

namespace {

const Registration<UiRect> kRegistered("UiRect", [](auto& t) {
  t.field("anchorMin", &UiRect::anchorMin)
      .field("anchorMax", &UiRect::anchorMax)
      .field("pivot", &UiRect::pivot)
      .field("sizeDelta", &UiRect::sizeDelta)
      .field("anchoredPosition", &UiRect::anchoredPosition);
  t.validate([](UiRect& r, BindContext& ctx) {
    for (Vec2 a : {r.anchorMin, r.anchorMax})
      if (a.x < 0 || a.x > 1 || a.y < 0 || a.y > 1) ctx.error("anchors must lie in 0..1");
    if (r.anchorMin.x > r.anchorMax.x || r.anchorMin.y > r.anchorMax.y) ctx.error("anchorMin must not exceed anchorMax");
  });
});

}  // namespace

Rect UiRect::layout(const Rect& parent, Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 sizeDelta, Vec2 anchoredPosition,
                    Vec2 scale) {
  auto axis = [](float p0, float plen, float a0, float a1, float piv, float delta, float pos, float k, float& lo,
                 float& len) {
    float x0 = p0 + a0 * plen, x1 = p0 + a1 * plen;
    float size = (x1 - x0) + delta;
    // The box hangs on this point. With a parent from 0 to 200, anchors and pivot at 0.5, a delta
    // of 100 and a position of 10, it lands at 110 and the box runs from 60 to 160.
    float pivotAt = x0 + (x1 - x0) * piv + pos;
    lo = pivotAt - piv * size * k;
    len = size * k;
  };
  Rect r;
  axis(parent.x, parent.w, aMin.x, aMax.x, pivot.x, sizeDelta.x, anchoredPosition.x, scale.x, r.x, r.w);
  axis(parent.y, parent.h, aMin.y, aMax.y, pivot.y, sizeDelta.y, anchoredPosition.y, scale.y, r.y, r.h);
  return r;
}

Rect UiRect::canvasRect() const { return frameOf(object()).canvasRect(); }

Rect UiRect::screenRect() const {
  const Canvas* c = nullptr;
  UiFrame f = frameOf(object(), &c);
  UiFrame root = rootFrame(c, object().home());
  return canvasToScreen(f.canvasRect(), {root.local.w, root.local.h}, c ? c->scaleFactor() : 1.0f);
}

Vec2 UiRect::size() const {
  Rect r = frameOf(object()).local;
  return {r.w, r.h};
}

void UiRect::setSize(Vec2 s) {
  Rect parent = object().parent() ? frameOf(*object().parent()).local : Rect{};
  if (object().getComponent<Canvas>()) return;  // a canvas is always the whole screen
  // Undoes the size step of layout: with anchors 0 and 1 in a parent 200 wide, a width of 180
  // stores a delta of -20.
  sizeDelta = {s.x - (anchorMax.x - anchorMin.x) * parent.w, s.y - (anchorMax.y - anchorMin.y) * parent.h};
}

void UiRect::stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  anchoredPosition = {0, 0};
}

Canvas* UiRect::canvas() const { return object().getComponentInParent<Canvas>(); }

// ---- the layout pass -----------------------------------------------------------

UiFrame rootFrame(const Canvas* canvas, Engine* e) {
  UiFrame f;
  if (canvas) {
    Vec2 s = canvas->size();
    f.local = {0, 0, s.x, s.y};
  } else {
    Ui* ui = e ? e->subsystem<Ui>() : nullptr;
    Vec2 s = ui ? ui->screenSize() : Vec2{1280, 720};
    f.local = {0, 0, s.x, s.y};
  }
  return f;
}

UiFrame childFrame(const UiFrame& parent, const Object& obj) {
  UiFrame f;
  // Children share their parent's units, then this level's own scale applies.
  const UiRect* r = obj.getComponent<UiRect>();
  Vec3 ls = obj.transform().localScale();
  Vec2 k{ls.x, ls.y};
  if (!r) {
    f.local = parent.local;
  } else {
    f.local = UiRect::layout(parent.local, r->anchorMin, r->anchorMax, r->pivot, r->sizeDelta, r->anchoredPosition);
  }
  Vec2 piv = r ? r->pivot : Vec2{0.5f, 0.5f};
  Vec2 pv{f.local.x + piv.x * f.local.w, f.local.y + piv.y * f.local.h};
  // q -> parent(pv + (q - pv) * k)
  f.scale = {parent.scale.x * k.x, parent.scale.y * k.y};
  // Keeps the pivot still while the rest scales: under an unscaled parent, a pivot at 100 with k
  // 0.5 gives offset 50, so 100 stays at 100 and 120 maps to 110.
  f.offset = {parent.scale.x * (pv.x - pv.x * k.x) + parent.offset.x, parent.scale.y * (pv.y - pv.y * k.y) + parent.offset.y};
  return f;
}

Rect canvasToScreen(const Rect& r, Vec2 canvasSize, float sf) {
  // The top edge in y-up units becomes y on screen: in a canvas 720 high, y 100 and height 50 give
  // 570 before scaling.
  Rect s{r.x * sf, (canvasSize.y - (r.y + r.h)) * sf, r.w * sf, r.h * sf};
  // A mirrored (negative) scale gives a negative extent, so the corner moves to keep width and
  // height positive.
  if (s.w < 0) { s.x += s.w; s.w = -s.w; }
  if (s.h < 0) { s.y += s.h; s.h = -s.h; }
  return s;
}

UiFrame frameOf(const Object& obj, const Canvas** canvasOut) {
  std::vector<const Object*> chain;
  const Canvas* canvas = nullptr;
  for (const Object* o = &obj; o; o = o->parent()) {
    if (auto* c = o->getComponent<Canvas>()) {
      canvas = c;
      // Stops before the canvas object joins the chain, so its own rectangle and scale are not
      // applied; the root frame stands for it.
      break;
    }
    chain.push_back(o);
  }
  if (canvasOut) *canvasOut = canvas;
  UiFrame f = rootFrame(canvas, obj.home());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) f = childFrame(f, **it);
  return f;
}

}  // namespace engine
