// The player's own bindings over the content's input map, the names shown
// to the player for keys and controller buttons, and which device the player
// used last (the screens show key hints and the menu focus for keyboard and
// controller players only).
#include <cmath>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/input/input.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// A stick pushed this far counts as the player reaching for the controller;
// a resting stick's drift does not.
constexpr float kStickUse = 0.5f;

// "Horizontal-" -> ("Horizontal", -1); a button name -> (name, 0).
struct ControlName {
  // The key into an input map's buttons or axes, with the sign already taken off.
  std::string name;
  // 0 means a button, -1 and 1 the two sides of an axis; callers branch on this to pick the map to
  // search.
  int direction = 0;
};

// Works on the text alone and looks nothing up, so the name may be unknown. "Horizontal+" gives
// ("Horizontal", 1).
ControlName splitControl(const std::string& control) {
  // The length check keeps a lone "-" or "+" as a button name instead of an axis with an empty
  // name.
  if (control.size() > 1 && (control.back() == '-' || control.back() == '+'))
    return {control.substr(0, control.size() - 1), control.back() == '-' ? -1 : 1};
  return {control, 0};
}

// An axis driven only by triggers (the rider's pedals) has no negative side to bind.
bool oneSided(const AxisBinding& a) {
  // The test for empty padAxes matters: without it an axis bound only to positive keys would pass
  // the loop below and count as one-sided.
  if (!a.negative.empty() || !a.padNegative.empty() || a.padAxes.empty()) return false;
  for (PadAxis p : a.padAxes)
    if (!isPadTrigger(p)) return false;
  return true;
}

// Starts from an array, so an empty list is written as [] and not as null.
Json keyNames(const std::vector<Key>& keys) {
  Json out = Json::array();
  for (Key k : keys) out.push_back(keyName(k));
  return out;
}

Json padNames(const std::vector<PadButton>& pad) {
  Json out = Json::array();
  for (PadButton b : pad) out.push_back(padButtonName(b));
  return out;
}

Json padAxisNames(const std::vector<PadAxis>& axes) {
  Json out = Json::array();
  for (PadAxis a : axes) out.push_back(padAxisName(a));
  return out;
}

// Reads the player's file over `base`. Only keys and controller buttons of
// controls the content has may be given; anything else makes the whole file
// wrong, so a half-read file never mixes with the defaults.
bool overlay(const Json& j, InputMap& base, const std::string& where, std::vector<std::string>& problems) {
  if (!j.is_object()) {
    problems.push_back(where + ": expected an object with \"buttons\" and \"axes\"");
    return false;
  }
  // The caller's list may already hold problems, so failure is judged by growth and not by the
  // list being empty.
  size_t before = problems.size();
  InputMap parsed = parseInputMap(j, where, problems);
  if (problems.size() != before) return false;
  // Reports a forbidden field without stopping, so one pass gathers the problems of all entries;
  // the count check at the end then rejects the file.
  auto allowed = [&](const Json& entry, std::initializer_list<const char*> fields, const std::string& at) {
    for (auto& [field, v] : entry.items()) {
      bool ok = false;
      for (const char* f : fields) ok = ok || field == f;
      if (!ok) problems.push_back(where + ": " + at + ": \"" + field + "\" cannot be bound by the player");
    }
  };
  // The changes go into a copy, so `base` is untouched whenever this returns false.
  InputMap out = base;
  if (j.contains("buttons")) {
    for (auto& [name, entry] : j["buttons"].items()) {
      std::string at = "button '" + name + "'";
      auto it = out.buttons.find(name);
      if (it == out.buttons.end()) {
        problems.push_back(where + ": " + at + ": the game has no such button");
        continue;
      }
      allowed(entry, {"keys", "pad"}, at);
      // The raw entry decides which fields are copied and the parsed binding supplies the values.
      // An entry with only "keys" therefore keeps the pad buttons already in `out`.
      const ButtonBinding& b = parsed.buttons[name];
      if (entry.contains("keys")) it->second.keys = b.keys;
      if (entry.contains("pad")) it->second.pad = b.pad;
    }
  }
  if (j.contains("axes")) {
    for (auto& [name, entry] : j["axes"].items()) {
      std::string at = "axis '" + name + "'";
      auto it = out.axes.find(name);
      if (it == out.axes.end()) {
        problems.push_back(where + ": " + at + ": the game has no such axis");
        continue;
      }
      allowed(entry, {"negative", "positive", "padNegative", "padPositive", "pad", "invert"}, at);
      const AxisBinding& a = parsed.axes[name];
      if (entry.contains("negative")) it->second.negative = a.negative;
      if (entry.contains("positive")) it->second.positive = a.positive;
      if (entry.contains("padNegative")) it->second.padNegative = a.padNegative;
      if (entry.contains("padPositive")) it->second.padPositive = a.padPositive;
      if (entry.contains("pad")) it->second.padAxes = a.padAxes;
      if (entry.contains("invert")) it->second.invert = a.invert;
    }
  }
  if (problems.size() != before) return false;
  base = std::move(out);
  return true;
}

}  // namespace

// For display only. The saved file uses keyName, so these labels must not find their way into it;
// keys without a special label fall back to that name.
std::string keyLabel(Key k) {
  switch (k) {
    case Key::LeftCtrl: return "Left Ctrl";
    case Key::RightCtrl: return "Right Ctrl";
    case Key::LeftAlt: return "Left Alt";
    case Key::RightAlt: return "Right Alt";
    case Key::LeftShift: return "Left Shift";
    case Key::RightShift: return "Right Shift";
    case Key::PageUp: return "Page Up";
    case Key::PageDown: return "Page Down";
    case Key::Return: return "Enter";
    case Key::Escape: return "Esc";
    case Key::Minus: return "-";
    case Key::Equals: return "=";
    case Key::Comma: return ",";
    case Key::Period: return ".";
    case Key::Slash: return "/";
    case Key::Semicolon: return ";";
    case Key::Apostrophe: return "'";
    case Key::LeftBracket: return "[";
    case Key::RightBracket: return "]";
    case Key::Backslash: return "\\";
    case Key::Grave: return "`";
    default: return keyName(k);
  }
}

bool isPadTrigger(PadAxis a) { return a == PadAxis::LeftTrigger || a == PadAxis::RightTrigger; }

// rawSign is the side the stick itself is pushed to, after any invert has been worked in (see
// controlSticks). Negative is left or up, anything else right or down; triggers ignore it.
std::string padAxisLabel(PadAxis a, int rawSign) {
  switch (a) {
    case PadAxis::LeftX: return rawSign < 0 ? "Left stick left" : "Left stick right";
    case PadAxis::LeftY: return rawSign < 0 ? "Left stick up" : "Left stick down";
    case PadAxis::RightX: return rawSign < 0 ? "Right stick left" : "Right stick right";
    case PadAxis::RightY: return rawSign < 0 ? "Right stick up" : "Right stick down";
    case PadAxis::LeftTrigger: return "Left trigger";
    case PadAxis::RightTrigger: return "Right trigger";
    default: return padAxisName(a);
  }
}

std::string padButtonLabel(PadButton b) {
  switch (b) {
    case PadButton::LeftShoulder: return "LB";
    case PadButton::RightShoulder: return "RB";
    case PadButton::LeftStick: return "L3";
    case PadButton::RightStick: return "R3";
    case PadButton::DpadUp: return "D-pad up";
    case PadButton::DpadDown: return "D-pad down";
    case PadButton::DpadLeft: return "D-pad left";
    case PadButton::DpadRight: return "D-pad right";
    default: return padButtonName(b);
  }
}

// Events not named here, such as releases, leave the last device as it was.
void Input::noteDevice(const InputEvent& ev) {
  switch (ev.type) {
    case InputEvent::Type::KeyDown: lastDevice_ = InputDevice::Keyboard; break;
    case InputEvent::Type::PointerDown:
    case InputEvent::Type::PointerMove: lastDevice_ = InputDevice::Pointer; break;
    case InputEvent::Type::TouchDown: lastDevice_ = InputDevice::Touch; break;
    case InputEvent::Type::PadDown: lastDevice_ = InputDevice::Pad; break;
    case InputEvent::Type::PadAxisMove:
      // The size counts, not the side: -0.6 switches to the controller, 0.3 does not.
      if (std::abs(ev.value) >= kStickUse) lastDevice_ = InputDevice::Pad;
      break;
    default: break;
  }
}

// Built from the defaults and not from the current map, so the list stays the same whatever the
// player binds. Buttons come first, then the axis sides.
std::vector<std::string> Input::controls() const {
  std::vector<std::string> out;
  for (auto& [name, b] : defaults_.buttons) out.push_back(name);
  for (auto& [name, a] : defaults_.axes) {
    // A normal axis gives two controls, "Horizontal-" and "Horizontal+"; a trigger-only one gives
    // just the "+".
    if (!oneSided(a)) out.push_back(name + "-");
    out.push_back(name + "+");
  }
  return out;
}

// Keeps the same rule as controls(): "+" exists for every axis, "-" only where the axis is not
// one-sided. The bind methods rely on this check before they index the map.
bool Input::hasControl(const std::string& control) const {
  ControlName c = splitControl(control);
  if (c.direction == 0) return defaults_.buttons.count(c.name) > 0;
  auto it = defaults_.axes.find(c.name);
  return it != defaults_.axes.end() && (c.direction > 0 || !oneSided(it->second));
}

// Reads the bindings in force, the player's changes included. An unknown control gives an empty
// list, the same answer as a control with no keys.
std::vector<Key> Input::controlKeys(const std::string& control) const {
  ControlName c = splitControl(control);
  if (c.direction == 0) {
    auto it = map_.buttons.find(c.name);
    return it == map_.buttons.end() ? std::vector<Key>{} : it->second.keys;
  }
  auto it = map_.axes.find(c.name);
  if (it == map_.axes.end()) return {};
  return c.direction < 0 ? it->second.negative : it->second.positive;
}

// Covers buttons only; sticks and triggers bound to an axis come from controlSticks.
std::vector<PadButton> Input::controlPad(const std::string& control) const {
  ControlName c = splitControl(control);
  if (c.direction == 0) {
    auto it = map_.buttons.find(c.name);
    return it == map_.buttons.end() ? std::vector<PadButton>{} : it->second.pad;
  }
  auto it = map_.axes.find(c.name);
  if (it == map_.axes.end()) return {};
  return c.direction < 0 ? it->second.padNegative : it->second.padPositive;
}

// Lists the physical pushes that drive one side of an axis, ready for padAxisLabel. Plain buttons
// have none.
std::vector<PadAxisUse> Input::controlSticks(const std::string& control) const {
  ControlName c = splitControl(control);
  if (c.direction == 0) return {};
  auto it = map_.axes.find(c.name);
  if (it == map_.axes.end()) return {};
  std::vector<PadAxisUse> out;
  // Invert swaps the sides: "Horizontal+" on an inverted LeftX gives -1, which is shown as "Left
  // stick left".
  int rawSign = it->second.invert ? -c.direction : c.direction;
  for (PadAxis a : it->second.padAxes) {
    // A trigger reads from 0 to 1 only: it works one direction, or none.
    if (isPadTrigger(a) && rawSign < 0) continue;
    out.push_back({a, rawSign});
  }
  return out;
}

// Stick and trigger bindings are stored per axis, so a button control cannot take one.
bool Input::acceptsPadAxis(const std::string& control) const {
  return hasControl(control) && splitControl(control).direction != 0;
}

bool Input::loadUserBindings(const std::filesystem::path& file) {
  // Remembered before anything can fail or return early, because later saves and resets use this
  // path even if no file exists yet.
  userFile_ = file;
  userProblem_.clear();
  userFileBroken_ = false;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return true;
  std::ifstream in(file, std::ios::binary);
  // With exceptions switched off, bad JSON comes back as a discarded value, which is tested below.
  // The null only fills the place when the file did not open.
  Json j = in ? Json::parse(in, nullptr, false) : Json(nullptr);
  std::vector<std::string> problems;
  // Starts from the defaults and not from map_, so bindings from an earlier load do not linger
  // under the new file.
  InputMap merged = defaults_;
  if (!in) {
    problems.push_back(file.string() + ": cannot be read");
  } else if (j.is_discarded()) {
    problems.push_back(file.string() + ": not valid JSON");
  } else {
    // The result can be ignored, since each failure also adds to `problems`.
    overlay(j, merged, file.string(), problems);
  }
  if (!problems.empty()) {
    userProblem_ = problems.front();
    // Tells the next save to move this file aside instead of overwriting it.
    userFileBroken_ = true;
    Log::error("your own key bindings are left out, the game's own are used: " + userProblem_);
    return false;
  }
  map_ = std::move(merged);
  // These values were gathered under the old bindings and must not carry over to the new ones.
  axisValues_.clear();
  // Goes up with each change of bindings, so a reader that kept the old number can tell its copy
  // is stale.
  ++bindingsRevision_;
  return true;
}

// Replaces all keys of the control with this one; other controls that use the same key keep it.
// False means either a refused control or a failed save, and in the second case the binding still
// works for this run.
bool Input::bindKey(const std::string& control, Key k) {
  if (!hasControl(control) || k == Key::None) return false;
  ControlName c = splitControl(control);
  if (c.direction == 0) map_.buttons[c.name].keys = {k};
  else (c.direction < 0 ? map_.axes[c.name].negative : map_.axes[c.name].positive) = {k};
  ++bindingsRevision_;
  return saveUserBindings();
}

// Changes only the pad buttons of the control; its keys stay. Count is the end marker of the enum
// and not a real button, so it is refused.
bool Input::bindPad(const std::string& control, PadButton b) {
  if (!hasControl(control) || b >= PadButton::Count) return false;
  ControlName c = splitControl(control);
  if (c.direction == 0) map_.buttons[c.name].pad = {b};
  else (c.direction < 0 ? map_.axes[c.name].padNegative : map_.axes[c.name].padPositive) = {b};
  ++bindingsRevision_;
  return saveUserBindings();
}

// A rawSign of 0 is refused because it names no side to compare with the control's direction.
bool Input::bindPadAxis(const std::string& control, PadAxis a, int rawSign) {
  if (!acceptsPadAxis(control) || a >= PadAxis::Count || rawSign == 0) return false;
  ControlName c = splitControl(control);
  AxisBinding& axis = map_.axes[c.name];
  // padAxes and invert belong to the whole axis, so binding one side also sets the other side to
  // the opposite push.
  axis.padAxes = {a};
  // A trigger pulled reads positive whatever the player meant, so its sign is its own.
  int sign = isPadTrigger(a) ? 1 : (rawSign < 0 ? -1 : 1);
  // Binding "Horizontal-" (direction -1) by pushing right (sign 1) gives invert = true;
  // controlSticks then turns -1 back into 1, the push the player made.
  axis.invert = sign != c.direction;
  ++bindingsRevision_;
  return saveUserBindings();
}

// The bindings are reset in memory first, so they hold even if the file cannot be removed; the
// result speaks for the file alone. A file that was not there is no error.
bool Input::resetBindings() {
  map_ = defaults_;
  axisValues_.clear();
  ++bindingsRevision_;
  userProblem_.clear();
  if (userFile_.empty()) return true;
  std::error_code ec;
  // A broken file goes too: the player asked for the game's own bindings.
  std::filesystem::remove(userFile_, ec);
  userFileBroken_ = false;
  if (ec) Log::error("cannot remove " + userFile_.string() + ": " + ec.message());
  return !ec;
}

// Only what differs from the content is written, so a later change to the
// content's defaults reaches every control the player left alone.
bool Input::saveUserBindings() {
  // With no file set the binding is already in force, but the caller learns that it was not saved.
  if (userFile_.empty()) return false;
  Json buttons = Json::object(), axes = Json::object();
  for (auto& [name, b] : map_.buttons) {
    // map_ starts as a copy of the defaults and only known controls are bound, so this lookup
    // finds an existing entry.
    const ButtonBinding& d = defaults_.buttons[name];
    Json e = Json::object();
    if (b.keys != d.keys) e["keys"] = keyNames(b.keys);
    if (b.pad != d.pad) e["pad"] = padNames(b.pad);
    // A control with no differences gets no entry; if nothing differs at all, the file is an empty
    // object.
    if (!e.empty()) buttons[name] = e;
  }
  for (auto& [name, a] : map_.axes) {
    const AxisBinding& d = defaults_.axes[name];
    Json e = Json::object();
    if (a.negative != d.negative) e["negative"] = keyNames(a.negative);
    if (a.positive != d.positive) e["positive"] = keyNames(a.positive);
    if (a.padNegative != d.padNegative) e["padNegative"] = padNames(a.padNegative);
    if (a.padPositive != d.padPositive) e["padPositive"] = padNames(a.padPositive);
    if (a.padAxes != d.padAxes) e["pad"] = padAxisNames(a.padAxes);
    if (a.invert != d.invert) e["invert"] = a.invert;
    if (!e.empty()) axes[name] = e;
  }
  Json j = Json::object();
  if (!buttons.empty()) j["buttons"] = buttons;
  if (!axes.empty()) j["axes"] = axes;

  std::error_code ec;
  // An error here is not checked, as a missing folder shows up when the new file cannot be opened.
  std::filesystem::create_directories(userFile_.parent_path(), ec);
  if (userFileBroken_) {
    // The broken file is kept beside the new one for whoever wants to look at it.
    std::filesystem::path aside = userFile_;
    // Appends to the full name, extension included: "keys.json" becomes "keys.json.broken".
    aside += ".broken";
    std::filesystem::rename(userFile_, aside, ec);
    userFileBroken_ = false;
  }
  // Written beside and moved over, so a crash mid-write leaves the old file whole.
  std::filesystem::path tmp = userFile_;
  tmp += ".new";
  {
    // The inner block closes the stream before the rename, which on Windows can fail while the
    // file is open.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << j.dump(1) << "\n";
    // Pushes out buffered data now, so that a full disk is noticed by the check below and not
    // after it.
    out.flush();
    if (!out) {
      Log::error("cannot write " + tmp.string() + "; the new binding lasts for this run only");
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  // The new file lies in the same folder, so the move stays on one file system and replaces the
  // old file.
  std::filesystem::rename(tmp, userFile_, ec);
  if (ec) {
    Log::error("cannot write " + userFile_.string() + ": " + ec.message() +
               "; the new binding lasts for this run only");
    std::filesystem::remove(tmp, ec);
    return false;
  }
  // The file on disk is now one written here, so the complaint from loading no longer applies.
  userProblem_.clear();
  return true;
}

}  // namespace engine
