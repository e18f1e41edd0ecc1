// The names of keys and controller controls as content and recordings write
// them, and the translation from SDL key codes.
#include <SDL.h>

#include "engine/input/input.h"

namespace engine {

namespace {

// Translates keys, controller buttons and controller axes to and from the names used for them in
// text, and turns SDL key codes into Key values. The main tables are indexed by enum value, so
// value to name is a bounds-checked lookup and name to value is a linear search. A second key
// table holds extra spellings that are accepted when reading. An unknown key gives Key::None,
// while the controller functions return false or "?".
struct KeyNameEntry {
  Key key;
  const char* name;
};

// The entries must stand in enum order, because keyName takes the Key value as the index. A new
// key goes at the same place in both lists.
constexpr KeyNameEntry kKeyNames[] = {
    {Key::None, "None"},
    {Key::A, "A"}, {Key::B, "B"}, {Key::C, "C"}, {Key::D, "D"}, {Key::E, "E"}, {Key::F, "F"},
    {Key::G, "G"}, {Key::H, "H"}, {Key::I, "I"}, {Key::J, "J"}, {Key::K, "K"}, {Key::L, "L"},
    {Key::M, "M"}, {Key::N, "N"}, {Key::O, "O"}, {Key::P, "P"}, {Key::Q, "Q"}, {Key::R, "R"},
    {Key::S, "S"}, {Key::T, "T"}, {Key::U, "U"}, {Key::V, "V"}, {Key::W, "W"}, {Key::X, "X"},
    {Key::Y, "Y"}, {Key::Z, "Z"},
    {Key::Num0, "0"}, {Key::Num1, "1"}, {Key::Num2, "2"}, {Key::Num3, "3"}, {Key::Num4, "4"},
    {Key::Num5, "5"}, {Key::Num6, "6"}, {Key::Num7, "7"}, {Key::Num8, "8"}, {Key::Num9, "9"},
    {Key::Space, "Space"}, {Key::Return, "Return"}, {Key::Escape, "Escape"},
    {Key::Backspace, "Backspace"}, {Key::Tab, "Tab"}, {Key::Delete, "Delete"}, {Key::Insert, "Insert"},
    {Key::Home, "Home"}, {Key::End, "End"}, {Key::PageUp, "PageUp"}, {Key::PageDown, "PageDown"},
    {Key::Left, "Left"}, {Key::Right, "Right"}, {Key::Up, "Up"}, {Key::Down, "Down"},
    {Key::LeftShift, "LeftShift"}, {Key::RightShift, "RightShift"}, {Key::LeftCtrl, "LeftCtrl"},
    {Key::RightCtrl, "RightCtrl"}, {Key::LeftAlt, "LeftAlt"}, {Key::RightAlt, "RightAlt"},
    {Key::Minus, "Minus"}, {Key::Equals, "Equals"}, {Key::Comma, "Comma"}, {Key::Period, "Period"},
    {Key::Slash, "Slash"}, {Key::Semicolon, "Semicolon"}, {Key::Apostrophe, "Apostrophe"},
    {Key::LeftBracket, "LeftBracket"}, {Key::RightBracket, "RightBracket"},
    {Key::Backslash, "Backslash"}, {Key::Grave, "Grave"},
    {Key::F1, "F1"}, {Key::F2, "F2"}, {Key::F3, "F3"}, {Key::F4, "F4"}, {Key::F5, "F5"}, {Key::F6, "F6"},
    {Key::F7, "F7"}, {Key::F8, "F8"}, {Key::F9, "F9"}, {Key::F10, "F10"}, {Key::F11, "F11"}, {Key::F12, "F12"},
    {Key::Back, "Back"},
};
// This compares the number of entries only; two swapped entries would still compile and give wrong
// names.
static_assert(std::size(kKeyNames) == static_cast<size_t>(Key::Count), "every key needs a name");

// Other spellings people write in content.
constexpr KeyNameEntry kKeyAliases[] = {
    {Key::Left, "LeftArrow"}, {Key::Right, "RightArrow"}, {Key::Up, "UpArrow"}, {Key::Down, "DownArrow"},
    {Key::Return, "Enter"},   {Key::Escape, "Esc"},       {Key::LeftCtrl, "LeftControl"},
    {Key::RightCtrl, "RightControl"},
};

// The position is the PadButton value: "Back" is entry 4, so padButtonName gives it for value 4
// and padButtonFromName turns it back into 4.
constexpr const char* kPadButtonNames[] = {"A",     "B",          "X",           "Y",
                                           "Back",  "Guide",      "Start",       "LeftStick",
                                           "RightStick", "LeftShoulder", "RightShoulder", "DpadUp",
                                           "DpadDown", "DpadLeft", "DpadRight"};
static_assert(std::size(kPadButtonNames) == static_cast<size_t>(PadButton::Count));

constexpr const char* kPadAxisNames[] = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};
static_assert(std::size(kPadAxisNames) == static_cast<size_t>(PadAxis::Count));

// Our enums follow SDL's game-controller order, so codes pass straight through.
static_assert(SDL_CONTROLLER_BUTTON_A == 0 && SDL_CONTROLLER_BUTTON_DPAD_RIGHT == 14);
// The first and last codes fit the table sizes above: 0 to 14 for the 15 buttons and 0 to 5 for
// the 6 axes.
static_assert(SDL_CONTROLLER_AXIS_LEFTX == 0 && SDL_CONTROLLER_AXIS_TRIGGERRIGHT == 5);

}  // namespace

// A value past the table gives "None" instead of reading outside it.
const char* keyName(Key k) {
  auto i = static_cast<size_t>(k);
  return i < std::size(kKeyNames) ? kKeyNames[i].name : "None";
}

// Matching is exact, case included, so "space" is not found. Key::None stands both for the name
// "None" and for an unknown name; callers that need a real key must treat it as an error.
Key keyFromName(std::string_view name) {
  if (name.empty() || name == "None") return Key::None;
  for (auto& e : kKeyNames)
    if (name == e.name) return e.key;
  // Aliases are read but not written: "Esc" gives Key::Escape, and keyName turns that back into
  // "Escape".
  for (auto& e : kKeyAliases)
    if (name == e.name) return e.key;
  return Key::None;
}

// Letters, digits and function keys are mapped by offset, which needs them to be consecutive in
// Key as they are in SDL: SDLK_c is SDLK_a + 2, so it becomes Key::A + 2, which is Key::C. The
// remaining keys have no such common order and are listed one by one.
Key keyFromSdl(int code) {
  if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
  if (code >= SDLK_F1 && code <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
  switch (code) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    // Keypad Enter becomes the same Key as the main one, so the two cannot be told apart
    // afterwards.
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftCtrl;
    case SDLK_RCTRL: return Key::RightCtrl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    case SDLK_MINUS: return Key::Minus;
    case SDLK_EQUALS: return Key::Equals;
    case SDLK_COMMA: return Key::Comma;
    case SDLK_PERIOD: return Key::Period;
    case SDLK_SLASH: return Key::Slash;
    case SDLK_SEMICOLON: return Key::Semicolon;
    case SDLK_QUOTE: return Key::Apostrophe;
    case SDLK_LEFTBRACKET: return Key::LeftBracket;
    case SDLK_RIGHTBRACKET: return Key::RightBracket;
    case SDLK_BACKSLASH: return Key::Backslash;
    case SDLK_BACKQUOTE: return Key::Grave;
    // The system Back button of Android devices, kept apart from Backspace and from the
    // controller's Back.
    case SDLK_AC_BACK: return Key::Back;
    // Keys without a Key value end here, among them the other keypad keys.
    default: return Key::None;
  }
}

// The fallback "?" is not in the table, so padButtonFromName refuses it when it is read back.
const char* padButtonName(PadButton b) {
  auto i = static_cast<size_t>(b);
  return i < std::size(kPadButtonNames) ? kPadButtonNames[i] : "?";
}

// Writes out only on a match; on false the caller's value stands as it was. Unlike keys,
// controller names have no aliases.
bool padButtonFromName(std::string_view name, PadButton& out) {
  for (size_t i = 0; i < std::size(kPadButtonNames); ++i)
    if (name == kPadButtonNames[i]) {
      out = static_cast<PadButton>(i);
      return true;
    }
  return false;
}

const char* padAxisName(PadAxis a) {
  auto i = static_cast<size_t>(a);
  return i < std::size(kPadAxisNames) ? kPadAxisNames[i] : "?";
}

// The index found is the enum value itself, so reordering kPadAxisNames would change which axis a
// name selects.
bool padAxisFromName(std::string_view name, PadAxis& out) {
  for (size_t i = 0; i < std::size(kPadAxisNames); ++i)
    if (name == kPadAxisNames[i]) {
      out = static_cast<PadAxis>(i);
      return true;
    }
  return false;
}

}  // namespace engine
