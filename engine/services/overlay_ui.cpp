/*
 * Builds the objects that service pages are made of. canvasRoot() gives a page its top, and
 * uiChild() and label() hang rectangles and words below it. Positions are fractions of the parent,
 * with y growing upwards, so a page needs no pixel sizes except for its type.
 */
#include "engine/services/overlay_ui.h"

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace engine::overlay {

namespace {
constexpr Vec2 kReference{1280, 720};
}

Object& uiChild(Engine& e, Object& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax) {
  Object& o = e.createObject(name, &parent);
  auto& r = o.addComponent<UiRect>();
  r.anchorMin = anchorMin;
  r.anchorMax = anchorMax;
  // No size beyond the anchors: {0.1, 0} to {0.9, 1} covers the middle 80 percent of the parent's
  // width.
  r.sizeDelta = {0, 0};
  return o;
}

Text& label(Engine& e, Object& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, const std::string& s,
            int size, Color c, bool bold) {
  Object& o = uiChild(e, parent, name, anchorMin, anchorMax);
  auto& t = o.addComponent<Text>();
  t.text = s;
  t.fontSize = size;
  t.color = c;
  t.bold = bold;
  t.alignment = TextAlign::MiddleCenter;
  t.raycastTarget = false;  // presses go to what lies under the words
  return t;
}

// Because the root outlives scene loads, whoever asks for it must destroy it.
Object& canvasRoot(Engine& e, const std::string& name, int order) {
  Object& root = e.createObject(name);
  e.dontDestroyOnLoad(root);
  auto& canvas = root.addComponent<Canvas>();
  canvas.sortingOrder = order;
  auto& scaler = root.addComponent<CanvasScaler>();
  scaler.referenceResolution = kReference;
  scaler.matchWidthOrHeight = 0.5f;
  root.addComponent<UiRect>().stretch();
  return root;
}

}  // namespace engine::overlay
