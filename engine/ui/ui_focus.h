// Menus by keyboard and controller: a focus that walks the buttons a press
// could reach now (inactive, non-interactable and covered buttons are
// skipped), in the direction of the arrow keys, the d-pad or the left stick
// (Tab and Shift+Tab in reading order), wrapping round at the edges; Enter,
// Space or the controller's A then press the focused button as a click would.
// The focus shows at the first move (on the page's default button, or where
// it was) and hides when the mouse or a touch is used; until it shows, Enter
// works the page's default button through its shortcut as before. The button
// under the mouse is highlighted.
// A page that opens (a child of a canvas, not itself a button, switched on
// after its canvas was first seen) takes the focus to its own default or
// first button; as it closes the focus goes back to where it was.
// The back key needs nothing here: every page's back button carries it.
// The on-screen controls of play are never focused (their keys play the
// game); they get a hint naming their key instead.
//
// One per Ui; it runs inside the UI's input step, after the pointer and before
// the button shortcuts, so that a key pressing the focused button does not
// also press a page's default button through its shortcut.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/core/math.h"
#include "engine/input/input.h"

namespace engine {

class Button;
class Canvas;
class Object;
class Painter;
class Ui;

// A key or controller button pressed, or a stick or trigger moved, while
// the focus was listening.
struct CapturedInput {
  bool cancelled = false;  // Escape, the controller's Back, or a click
  bool isKey = false;
  Key key = Key::None;
  PadButton pad = PadButton::Count;
  bool isAxis = false;  // a stick pushed or a trigger pulled well past its rest
  PadAxis axis = PadAxis::Count;
  int rawSign = 0;  // the sign of that axis's reading
};

// Marks the button the focus starts on when its page opens, where that is
// not the first in reading order (a page whose corner button beside the
// title comes before its first setting). It goes before the button Enter
// works, which a page without this mark starts on.
class FocusStart : public Component {};

class UiFocus {
public:
  explicit UiFocus(Ui& ui);

  // Moves and presses from this frame's input. False when a listener took
  // the frame's input, so nothing else may act on it.
  bool step(Input& in);
  // True when the focus pressed a button with a key that this named input
  // also has, in this frame: that input's shortcuts must not press too.
  bool claims(const std::string& inputName) const;

  Button* focused() const { return focused_.get(); }
  bool visible() const { return visible_ && focused_; }
  // Puts the focus on a button (and shows it).
  void focus(Button* b);
  // The buttons the focus can go to now, in reading order.
  std::vector<Button*> candidates() const;
  // Sorts buttons as a player reads them: row by row from the top, left to
  // right, except where the page stands in columns whose rows are not level
  // with each other (a side bar of icons beside a middle of buttons): then
  // column by column from the left, each from the top. Columns are apart
  // only where a gap of at least `columnGap` pixels runs between them.
  static void readingOrder(std::vector<Button*>& buttons, float columnGap);

  // The next key or controller button pressed goes to `l` and nowhere else
  // (a controls page binding it); Escape, the controller's Back or a click
  // cancel. With `axes`, a stick pushed or a trigger pulled most of its way
  // goes to it too, but only one that was seen at rest since listening
  // began, so a stick held over from moving the focus is not taken. One
  // listener at a time; a new one replaces the old.
  using Listener = std::function<void(const CapturedInput&)>;
  void listen(Listener l, bool axes = false);
  bool listening() const { return static_cast<bool>(listener_); }
  void stopListening() { listener_ = nullptr; }

  // The focus ring, the highlight under the mouse and the key hints.
  void paint(Painter& painter) const;

private:
  enum class Dir { None, Up, Down, Left, Right, Next, Previous };
  Dir direction(Input& in);
  Button* pick(const std::vector<Button*>& cands) const;
  Button* pickDefault(const std::vector<Button*>& cands) const;
  // Notes the pages switched on since the last look; the last one to open waits in opened_.
  void notePages();
  Button* move(Button* from, Dir d, const std::vector<Button*>& cands) const;
  void remember(Button* b);
  void claimBoundTo(const Input& in, Key k);
  void claimBoundTo(const Input& in, PadButton p);
  bool capture(Input& in);

  Ui& ui_;
  // The reading order of buttons standing at `rects`: their places in it.
  static std::vector<size_t> orderOf(const std::vector<Rect>& rects, float columnGap);
  static std::vector<Button*> inOrder(const std::vector<Button*>& buttons, const std::vector<size_t>& order);
  // The last reading order worked out, kept while the buttons stand in the
  // same places (the focus asks for it every frame that keys are in use).
  struct KeptOrder {
    std::vector<Rect> rects;
    float columnGap = 0;
    std::vector<size_t> order;
  };
  mutable KeptOrder keptOrder_;
  Handle<Button> focused_;
  Handle<Button> pressedBy_;             // the button the focus holds down
  std::vector<Handle<Button>> history_;  // recently focused, newest last
  std::vector<std::string> claimed_;
  bool visible_ = false;
  Dir held_ = Dir::None;
  float repeatIn_ = 0;
  Dir stick_ = Dir::None;
  Listener listener_;
  // The pages open on each canvas at the last look, canvas by canvas: a
  // canvas, then how many of the pages after it are its own. Two sets kept
  // and swapped, so a look asks nothing of the heap once warm.
  struct PagesSeen {
    std::vector<std::pair<Handle<Canvas>, size_t>> canvases;
    std::vector<Handle<Object>> pages;
    void clear() {
      canvases.clear();
      pages.clear();
    }
  };
  PagesSeen pages_, pagesNow_;
  uint64_t pagesVersion_ = ~uint64_t{0};
  Handle<Object> opened_;  // a page that opened and has not had the focus yet
  bool listenAxes_ = false;
  std::array<bool, static_cast<size_t>(PadAxis::Count)> axisRested_{};
};

}  // namespace engine
