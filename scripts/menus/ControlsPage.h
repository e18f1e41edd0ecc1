// The controls page of the settings: each named control of the input map is
// rebound by choosing it and pressing the new key or controller button (a
// key replaces the control's keys, a controller button its controller
// buttons), and a way of a stick or trigger by moving the new stick or
// pulling the new trigger (the axis takes it for both its ways). The
// player's bindings are kept in a file of the data folder, and a reset
// brings back the game's own. A file of bindings that could not be read is
// named on the page, and the game's own bindings are in use.
//
// The page is written for a wide screen, two columns of rows. On a tall
// screen (a phone held upright) its rows stand in one column, taller and in
// larger type, filling the page's height; the page goes back to its written
// layout on a wide screen again.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
class UiRect;
}  // namespace engine

class ControlsPage : public engine::Component {
public:
  engine::Handle<engine::Text> status;  // what the page is waiting for, or what went wrong

  void onStart() override;
  void onEnable() override;
  void onUpdate() override;
  void onDisable() override;

  // Waits for the next key or controller button and binds `control` to it.
  void Remap(const std::string& control);
  void ResetControls();

  bool waiting() const { return waiting_; }
  // The name a control is shown under ("Horizontal-" reads "Horizontal left").
  static std::string controlTitle(const std::string& control);

  // True while the rows stand in one column (a tall screen).
  bool oneColumn() const { return oneColumn_; }
  // Whether a canvas of this size (canvas units) lays `rows` rows in one
  // column, and how tall each row then is.
  static bool fitsOneColumn(engine::Vec2 canvas, size_t rows);
  static float oneColumnRowHeight(engine::Vec2 canvas, size_t rows);

private:
  std::string titleOf(const std::string& control) const;
  void say(const std::string& s);
  // Lays the page out for its canvas's shape, when that changed.
  void fit();
  void keepWritten();
  void restoreWritten();
  void layOneColumn(engine::Vec2 canvas);

  // The page's rectangles and type as written, to go back to on a wide screen.
  struct Written {
    engine::Handle<engine::UiRect> rect;
    engine::Vec2 size, pos;
    engine::Handle<engine::Text> text;
    int fontSize = 0;
    bool active = true;
  };
  std::vector<Written> written_;
  engine::Vec2 laidFor_{0, 0};
  bool oneColumn_ = false;
  bool waiting_ = false;
};
