// The kids' drawing board: paint on the board with the mouse, fingers, or a
// cursor moved by the stick or the arrow keys (A or Space paints), choose a
// colour and a brush size, rub out, wipe the board, save the picture as a
// PNG in the game's data folder, and go back to the menu. The file name is
// the game's own (the time of saving), never anything the player typed.
// Without a pointer every tool has its key and controller button too (C or
// the shoulders for the colour, B or Y the brush, E or X the eraser, Delete
// or the right stick's press to wipe, Enter or Start to save), named on the
// board once the cursor shows.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class Input;
class PaintArea;
class Text;
class UiRect;
}  // namespace engine

class KidsDrawing : public engine::Component {
public:
  static constexpr int kColours = 10;
  static constexpr int kBrushes = 3;

  engine::Handle<engine::PaintArea> board;
  engine::Handle<engine::Object> cursor;      // the stick's cursor; a child of the board
  engine::Handle<engine::Text> statusText;    // says where the picture went, or why not
  engine::Handle<engine::Object> colourMark;  // an image showing the colour in hand
  float cursorSpeed = 0.6f;                   // board widths a second at full tilt

  void onStart() override;
  void onUpdate() override;

  void SetColour(int index);
  // The next (or, with -1, the previous) colour of the palette, round at its ends.
  void NextColour(int step = 1);
  void NextBrush();
  void SetBrush(int size);
  void Eraser();
  void Clear();
  void Save();
  void Back();

  static const std::array<engine::Color, kColours>& palette();
  static float brushRadius(int size);  // canvas pixels
  engine::Color paintColour() const;   // the paper when rubbing out
  float radius() const { return brushRadius(brush_); }
  bool erasing() const { return erasing_; }
  // The last picture saved, or empty.
  const std::filesystem::path& lastSaved() const { return lastSaved_; }
  engine::Vec2 cursorOnBoard() const { return cursor_; }  // 0..1 of the board, origin top left

private:
  void paintAt(int64_t finger, std::optional<engine::Vec2> canvasPoint);
  void showCursor();
  void useTools(engine::Input& in);
  // Names the tools' keys or controller buttons, for the device in use.
  void sayTools(bool pad);
  void showMark();
  std::filesystem::path freeFileName(const std::filesystem::path& folder) const;

  int colour_ = 0;
  int brush_ = 1;
  bool erasing_ = false;
  std::map<int64_t, engine::Vec2> strokes_;  // last canvas point of each finger, the mouse and the cursor
  std::set<int64_t> fingersOnBoard_;         // fingers that came down on the board
  bool mouseOnBoard_ = false;
  engine::Vec2 cursor_{0.5f, 0.5f};
  bool cursorShown_ = false;
  int toolsNamedFor_ = -1;  // the hands the tools were last named for: 0 keys, 1 controller
  std::filesystem::path lastSaved_;
};
