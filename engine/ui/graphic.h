// What Images and Texts share: a colour the game can change, and whether the
// element catches pointer presses (the topmost catching element under the
// pointer takes the press, so what lies under it gets none).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Painter;
class UiRect;

class Graphic : public Component {
public:
  Color color = Color::white();
  bool raycastTarget = true;

  // The colour as drawn: `color` times the tint a Button puts on it.
  Color drawColor() const;
  void setTint(Color tint) { tint_ = tint; }
  Color tint() const { return tint_; }

  UiRect* rect() const;
  // Draws into the screen rectangle; called by the Ui subsystem in order.
  virtual void paint(Painter& painter, const Rect& screenRect, float scaleFactor) = 0;

private:
  Color tint_ = Color::white();
};

}  // namespace engine
