// The UI subsystem: lays out and draws every canvas over the world, and takes
// pointer presses (mouse and touches) first. The topmost catching element
// under the pointer takes a press; gameplay asks pointerOverUi() or
// pressTaken() to ignore presses the UI took.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class Button;
class ButtonShortcut;
class Canvas;
class Graphic;
class Painter;
class UiFocus;

class Ui : public Subsystem {
public:
  explicit Ui(Engine& e);
  ~Ui() override;

  static Ui* of(Engine& e) { return e.subsystem<Ui>(); }

  // Screen size in pixels: set explicitly (tests, offscreen targets) or taken
  // from the drawing subsystem; 1280x720 when neither knows.
  Vec2 screenSize() const;
  void setScreenSize(Vec2 size) { screenSize_ = size; }
  void clearScreenSize() { screenSize_ = {}; }

  // The topmost graphic catching presses at a screen point (y down), if any.
  Graphic* hitTest(Vec2 screenPoint) const;
  // The button a press at this point would go to (none if something else
  // catching presses lies on top of it).
  Button* buttonAt(Vec2 screenPoint) const;

  // True when the mouse pointer or any touch is over an element that catches presses.
  bool pointerOverUi() const { return pointerOverUi_; }
  // True when a press begun this frame was taken by the UI.
  bool pressTaken() const { return pressTaken_; }

  // Pointer events in screen pixels, as the input subsystem's presses become
  // each frame; tests call them directly. `id` -1 is the mouse, others are touches.
  void pointerDown(int id, Vec2 screenPoint);
  void pointerUp(int id, Vec2 screenPoint);
  void pointerMove(int id, Vec2 screenPoint);

  // Every graphic in draw order (canvases by sortingOrder, then hierarchy order).
  std::vector<Graphic*> drawList() const;
  // Paints every canvas; the drawing subsystem calls it over the world.
  void paint(Painter& painter) const;

  // The shortcuts of enabled objects, applied after the pointer each frame.
  void addShortcut(ButtonShortcut& s);
  void removeShortcut(ButtonShortcut& s);

  // The keyboard and controller focus of the menus.
  UiFocus& focus() { return *focus_; }

  void beginFrame() override;

  // How many times the layout has been worked out; it is kept from one call
  // to the next until a rectangle, an active or enabled switch, the objects
  // under a canvas, a canvas's order or scaler, or the screen size changes.
  uint64_t layoutBuilds() const { return layoutBuilds_; }

  // The kept layout and what it was worked out from (ui.cpp's own).
  struct Layout;

private:
  friend class UiFocus;
  struct Item {
    Graphic* graphic;
    Rect screen;
    float scaleFactor;
  };
  // The kept layout, worked out again first when it no longer holds.
  const std::vector<Item>& layout() const;
  // Fills `into`: its items and what they depend on.
  void collect(Layout& into) const;
  static Graphic* hit(const std::vector<Item>& items, Vec2 p);
  static Button* buttonFor(Graphic* g);
  void readInput();
  void applyShortcuts();

  Vec2 screenSize_{};
  std::map<int, Handle<Button>> pressedBy_;
  std::vector<Handle<ButtonShortcut>> shortcuts_;
  bool pointerOverUi_ = false;
  bool pressTaken_ = false;
  std::unique_ptr<UiFocus> focus_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  mutable std::unique_ptr<Layout> layout_;
  mutable std::unique_ptr<Layout> spareLayout_;
  mutable uint64_t layoutBuilds_ = 0;
  mutable std::vector<Item> painting_;
};

}  // namespace engine
