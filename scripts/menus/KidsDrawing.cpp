/*
 * Turns touches, the mouse and a cursor driven by stick or keys into strokes on one pixel canvas.
 * Each update reads the pointers first, then the tool shortcuts, then the cursor, and all three
 * ways of painting end in the same stroke method. That method keeps the last point for each
 * pointer, so several fingers can draw at once without their lines joining. Colour, brush and
 * eraser are shared by all pointers, and the mark on the page is redrawn whenever one of them
 * changes.
 */
#include "menus/KidsDrawing.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/render/pixel_canvas.h"
#include "engine/services/device.h"
#include "engine/ui/image.h"
#include "engine/ui/paint_area.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_rect.h"
#include "progress/SceneNames.h"

namespace {

engine::Registration<KidsDrawing> registration("KidsDrawing", [](auto& t) {
  t.field("board", &KidsDrawing::board)
      .field("cursor", &KidsDrawing::cursor)
      .field("statusText", &KidsDrawing::statusText)
      .field("colourMark", &KidsDrawing::colourMark)
      .field("cursorSpeed", &KidsDrawing::cursorSpeed)
      .op("SetColour", &KidsDrawing::SetColour)
      .op("SetBrush", &KidsDrawing::SetBrush)
      .op("Eraser", &KidsDrawing::Eraser)
      .op("Clear", &KidsDrawing::Clear)
      .op("Save", &KidsDrawing::Save)
      .op("Back", &KidsDrawing::Back);
});

// Strokes are kept per pointer: the mouse, the cursor, and each finger by its id.
constexpr int64_t kMouse = -1;
// The pointers' strokes stay apart as long as no finger has the id -1 or -2.
constexpr int64_t kCursor = -2;
constexpr float kStickDeadZone = 0.2f;

}  // namespace

const std::array<engine::Color, KidsDrawing::kColours>& KidsDrawing::palette() {
  static const std::array<engine::Color, kColours> colours{{
      {0.1f, 0.1f, 0.12f},    // black
      {0.9f, 0.16f, 0.2f},    // red
      {1.0f, 0.55f, 0.1f},    // orange
      {1.0f, 0.86f, 0.15f},   // yellow
      {0.2f, 0.72f, 0.3f},    // green
      {0.3f, 0.75f, 0.95f},   // sky
      {0.16f, 0.32f, 0.85f},  // blue
      {0.55f, 0.3f, 0.8f},    // purple
      {1.0f, 0.5f, 0.75f},    // pink
      {0.5f, 0.3f, 0.16f},    // brown
  }};
  return colours;
}

float KidsDrawing::brushRadius(int size) {
  static constexpr float radii[kBrushes] = {4, 10, 22};
  // Sizes out of range take the nearest brush, so 5 gives the radius 22.
  return radii[std::clamp(size, 0, kBrushes - 1)];
}

engine::Color KidsDrawing::paintColour() const {
  // Rubbing out is painting in the paper's colour. The chosen colour stays stored meanwhile, so
  // stepping on from it still works.
  if (erasing_) return board ? board->paper : engine::Color::white();
  return palette()[static_cast<size_t>(colour_)];
}

void KidsDrawing::onStart() {
  if (board) board->canvas();
  if (cursor) cursor->setActive(false);
  showMark();
}

void KidsDrawing::SetColour(int index) {
  // An index outside the palette is ignored and leaves the eraser as it was; a valid one always
  // puts the eraser away.
  if (index < 0 || index >= kColours) return;
  colour_ = index;
  erasing_ = false;
  showMark();
}

// The remainder of a negative number is negative in C++, hence the second round: from colour 0 a
// step of -1 gives -1, then 9 after adding 10.
void KidsDrawing::NextColour(int step) { SetColour(((colour_ + step) % kColours + kColours) % kColours); }

void KidsDrawing::NextBrush() { SetBrush((brush_ + 1) % kBrushes); }

// One chain of tests, so at most one tool acts in a frame, and the earlier test wins when two are
// pressed together.
void KidsDrawing::useTools(engine::Input& in) {
  using engine::Key;
  using engine::PadButton;
  bool shift = in.keyHeld(Key::LeftShift) || in.keyHeld(Key::RightShift);
  bool any = true;
  if (in.keyPressed(Key::C)) NextColour(shift ? -1 : 1);
  else if (in.padPressed(PadButton::RightShoulder)) NextColour(1);
  else if (in.padPressed(PadButton::LeftShoulder)) NextColour(-1);
  else if (in.keyPressed(Key::B) || in.padPressed(PadButton::Y)) NextBrush();
  else if (in.keyPressed(Key::E) || in.padPressed(PadButton::X)) Eraser();
  else if (in.keyPressed(Key::Delete) || in.padPressed(PadButton::RightStick)) Clear();
  else if (in.keyPressed(Key::Return) || in.padPressed(PadButton::Start)) Save();
  else any = false;
  // The first of them used shows what the others are (again, for the other
  // hands: keys or controller), unless a save just spoke.
  bool saved = in.keyPressed(Key::Return) || in.padPressed(PadButton::Start);
  // The stored value starts at -1, which matches neither kind of hands, so the first tool used
  // always names the others.
  int hands = in.lastDevice() == engine::InputDevice::Pad ? 1 : 0;
  if (any && !saved && toolsNamedFor_ != hands) sayTools(hands == 1);
}

void KidsDrawing::sayTools(bool pad) {
  toolsNamedFor_ = pad ? 1 : 0;
  if (!statusText) return;
  statusText->text = pad ? "A paints, LB / RB colour, Y brush, X eraser, R3 wipes, Start saves."
                         : "Space paints, C colour, B brush, E eraser, Delete wipes, Enter saves.";
}

void KidsDrawing::SetBrush(int size) {
  brush_ = std::clamp(size, 0, kBrushes - 1);
  showMark();
}

void KidsDrawing::showMark() {
  if (!colourMark) return;
  // The mark shows the colour in hand at the brush's size.
  static constexpr float sizes[kBrushes] = {22, 36, 54};
  if (auto* image = colourMark->getComponent<engine::Image>()) {
    image->setColor(paintColour());
    image->setSize({sizes[brush_], sizes[brush_]});
  }
}

void KidsDrawing::Eraser() {
  erasing_ = true;
  showMark();
}

void KidsDrawing::Clear() {
  if (!board) return;
  board->canvas().clear();
  // Fingers still down go on drawing, from where they are now.
  strokes_.clear();
}

void KidsDrawing::paintAt(int64_t finger, std::optional<engine::Vec2> at) {
  if (!at) {
    // Off the board: the stroke is lifted, and starts afresh on the way back.
    strokes_.erase(finger);
    return;
  }
  auto last = strokes_.find(finger);
  // A new stroke has no last point and runs from the point to itself, so a single tap still leaves
  // a mark.
  engine::Vec2 from = last != strokes_.end() ? last->second : *at;
  board->canvas().stroke(from, *at, radius(), paintColour());
  strokes_[finger] = *at;
}

void KidsDrawing::onUpdate() {
  if (!board) return;
  engine::Input* in = engine().subsystem<engine::Input>();
  engine::Ui* ui = engine::Ui::of(engine());
  if (!in || !ui) return;
  const engine::Vec2 screen = ui->screenSize();
  // Asks the UI what lies under the point, so a press that hits a button over the board does not
  // count as one on the board.
  auto onBoard = [&](engine::Vec2 p) { return ui->hitTest(p) == board.get(); };

  if (in->touchCount() > 0) {
    for (const engine::TouchPoint& t : in->touches()) {
      engine::Vec2 p{t.normalized.x * screen.x, t.normalized.y * screen.y};
      // Both records go with the finger, so a later touch with the same id starts clean.
      if (t.phase == engine::TouchPhase::Ended) {
        strokes_.erase(t.id);
        fingersOnBoard_.erase(t.id);
        continue;
      }
      // A finger that came down on a button never paints; one that came down
      // on the board paints wherever it goes on it.
      if (t.phase == engine::TouchPhase::Began) {
        if (onBoard(p)) fingersOnBoard_.insert(t.id);
        else fingersOnBoard_.erase(t.id);
      }
      if (fingersOnBoard_.count(t.id)) paintAt(t.id, board->toCanvas(p));
    }
    // While any finger is down the mouse is set aside, and it needs a fresh press on the board
    // before it paints again.
    mouseOnBoard_ = false;
    strokes_.erase(kMouse);
  } else {
    engine::Vec2 n = in->pointerNormalized();
    engine::Vec2 p{n.x * screen.x, n.y * screen.y};
    // Only the press decides where a drag belongs: one begun on a button never paints, even when
    // it moves over the board.
    if (in->pointerPressed(0)) mouseOnBoard_ = onBoard(p);
    if (in->pointerHeld(0) && mouseOnBoard_) paintAt(kMouse, board->toCanvas(p));
    else strokes_.erase(kMouse);
  }

  useTools(*in);
  // The stick (or the arrow keys) moves the cursor; A (or Space) paints under it.
  float dx = in->hasAxis("Horizontal") ? in->axisRaw("Horizontal") : 0.0f;
  // The axis is positive upwards but the cursor's y grows downwards from the top, hence the minus.
  float dy = in->hasAxis("Vertical") ? -in->axisRaw("Vertical") : 0.0f;
  const bool painting = in->padHeld(engine::PadButton::A) || in->keyHeld(engine::Key::Space);
  if (std::fabs(dx) > kStickDeadZone || std::fabs(dy) > kStickDeadZone || painting) showCursor();
  if (cursorShown_) {
    // Unscaled time keeps the cursor moving even if the game's time is slowed or stopped.
    const float dt = time().unscaledDeltaTime;
    auto* r = board->rect();
    const engine::Rect whole = r ? r->screenRect() : engine::Rect{};
    // The cursor is kept as a fraction of the picture but anchored as a fraction of the board's
    // rectangle, with y from the bottom. If the picture is 800 wide and starts 100 into a
    // rectangle of 1000, a cursor at 0.25 gets the anchor (100 + 200) / 1000 = 0.3.
    const engine::Rect shown = board->canvasScreenRect();
    // Speed is in board widths, so the step in y is scaled by the shape to look equally fast. On a
    // picture of 800 by 400 a step of 0.06 is 48 pixels across, and 0.12 of the height is also 48.
    const float aspect = shown.h > 0 ? shown.w / shown.h : 1.0f;
    if (std::fabs(dx) > kStickDeadZone) cursor_.x = std::clamp(cursor_.x + dx * cursorSpeed * dt, 0.0f, 1.0f);
    if (std::fabs(dy) > kStickDeadZone) cursor_.y = std::clamp(cursor_.y + dy * cursorSpeed * aspect * dt, 0.0f, 1.0f);
    // The cursor hangs in the board's rectangle; the picture may sit inside it with margins.
    if (cursor && whole.w > 0 && whole.h > 0)
      if (auto* cr = cursor->getComponent<engine::UiRect>())
        cr->anchorMin = cr->anchorMax = {(shown.x - whole.x + cursor_.x * shown.w) / whole.w,
                                         1.0f - (shown.y - whole.y + cursor_.y * shown.h) / whole.h};
    if (painting) {
      // At the far edge the cursor is 1, which on a canvas 800 wide would be 800, just past the
      // last pixel; the limit holds it at 799.5.
      engine::PixelCanvas& c = board->canvas();
      paintAt(kCursor, engine::Vec2{std::min(cursor_.x * c.width(), c.width() - 0.5f),
                                    std::min(cursor_.y * c.height(), c.height() - 0.5f)});
    } else {
      // Letting go lifts the stroke, so the next press does not draw a line from the old place.
      strokes_.erase(kCursor);
    }
  }
}

void KidsDrawing::showCursor() {
  if (cursorShown_) return;
  cursorShown_ = true;
  if (cursor) cursor->setActive(true);
  engine::Input* in = engine().subsystem<engine::Input>();
  // Names the tools only if nothing has done so yet, which keeps a later message on the board.
  if (toolsNamedFor_ < 0) sayTools(in && in->lastDevice() == engine::InputDevice::Pad);
}

std::filesystem::path KidsDrawing::freeFileName(const std::filesystem::path& folder) const {
  engine::Device* device = engine::Device::of(engine());
  const std::string stamp = device ? device->localTimeStamp() : "picture";
  // With an error code the existence test returns false on failure instead of throwing, which ends
  // the search for a free name.
  std::error_code ec;
  std::filesystem::path name = folder / ("KidsDraw-" + stamp + ".png");
  // Two saves in one second keep both pictures.
  for (int n = 2; std::filesystem::exists(name, ec) && n < 1000; ++n)
    name = folder / ("KidsDraw-" + stamp + "-" + std::to_string(n) + ".png");
  return name;
}

void KidsDrawing::Save() {
  if (!board) return;
  engine::Device* device = engine::Device::of(engine());
  auto say = [&](const std::string& s) {
    if (statusText) statusText->text = s;
  };
  if (!device || device->dataFolder().empty()) {
    engine::Log::warning("KidsDraw: there is no data folder to keep the picture in");
    say("The picture could not be saved: there is no folder for it.");
    return;
  }
  std::filesystem::path file = freeFileName(device->dataFolder());
  std::string error;
  if (!board->canvas().savePng(file, &error)) {
    engine::Log::warning("KidsDraw: " + error);
    say("The picture could not be saved.");
    return;
  }
  // Set only once the file is written, so a failed save leaves the previous path in place.
  lastSaved_ = file;
  engine::Log::info("KidsDraw: picture saved to " + file.string());
  say("Saved as " + file.filename().string());
}

void KidsDrawing::Back() { engine().loadScene(SceneNames::mainMenu); }
