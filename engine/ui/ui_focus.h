// Menus by keyboard and controller: a focus that walks the buttons a press
// could reach now (inactive, non-interactable and covered buttons are
// skipped), in the direction of the arrow keys, the d-pad or the left stick
// (Tab and Shift+Tab in reading order), wrapping round at the edges; Enter,
// Space or the controller's A then press the focused button as a click would.
// The focus shows at the first move (on the page's default button, or where
// it was) and hides when the mouse or a touch is used; until it shows, Enter
// works the page's default button through its shortcut as before. The button
// under the mouse is highlighted.
// The back key needs nothing here: every page's back button carries it.
// The on-screen controls of play are never focused (their keys play the
// game); they get a hint naming their key instead.
//
// One per Ui; it runs inside the UI's input step, after the pointer and before
// the button shortcuts, so that a key pressing the focused button does not
// also press a page's default button through its shortcut.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/input/input.h"

namespace engine {

class Button;
class Painter;
class Ui;

// A key or controller button pressed while the focus was listening.
struct CapturedInput {
  bool cancelled = false;  // Escape, the controller's Back, or a click
  bool isKey = false;
  Key key = Key::None;
  PadButton pad = PadButton::Count;
};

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

  // The next key or controller button pressed goes to `l` and nowhere else
  // (a controls page binding it); Escape, the controller's Back or a click
  // cancel. One listener at a time; a new one replaces the old.
  using Listener = std::function<void(const CapturedInput&)>;
  void listen(Listener l) { listener_ = std::move(l); }
  bool listening() const { return static_cast<bool>(listener_); }
  void stopListening() { listener_ = nullptr; }

  // The focus ring, the highlight under the mouse and the key hints.
  void paint(Painter& painter) const;

private:
  enum class Dir { None, Up, Down, Left, Right, Next, Previous };
  Dir direction(Input& in);
  Button* pick(const std::vector<Button*>& cands) const;
  Button* move(Button* from, Dir d, const std::vector<Button*>& cands) const;
  void remember(Button* b);
  void claimBoundTo(const Input& in, Key k);
  void claimBoundTo(const Input& in, PadButton p);
  bool capture(Input& in);

  Ui& ui_;
  Handle<Button> focused_;
  Handle<Button> pressedBy_;             // the button the focus holds down
  std::vector<Handle<Button>> history_;  // recently focused, newest last
  std::vector<std::string> claimed_;
  bool visible_ = false;
  Dir held_ = Dir::None;
  float repeatIn_ = 0;
  Dir stick_ = Dir::None;
  Listener listener_;
};

}  // namespace engine
