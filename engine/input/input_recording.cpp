// Input recordings as text: one JSON object per line (the format is described
// in input.h). Reading checks everything before a replay begins, so a damaged
// file is refused with its line instead of replaying half a run.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/json_file.h"
#include "engine/input/input.h"

namespace engine {

namespace {

using Json = nlohmann::json;
using Type = InputEvent::Type;

// Reads and writes recorded input as lines of JSON: a header, then frames in rising order, then a
// closing line. readRecording takes the lines one at a time, using readEvent for the events of a
// frame and readStart for the state held at the beginning. These helpers throw errors without a
// position, and readRecording adds the file name and line number. eventToJson goes the other way
// for a single event and shares the tag table with readEvent, so both sides agree on the tags.
struct Kind {
  Type type;
  const char* tag;
};
// A new event type needs an entry here and a case in the switches of both readEvent and
// eventToJson.
constexpr Kind kKinds[] = {
    {Type::KeyDown, "kd"},    {Type::KeyUp, "ku"},     {Type::PointerMove, "pm"}, {Type::PointerDown, "pd"},
    {Type::PointerUp, "pu"},  {Type::TouchDown, "td"}, {Type::TouchMove, "tm"},   {Type::TouchUp, "tu"},
    {Type::PadDown, "bd"},    {Type::PadUp, "bu"},     {Type::PadAxisMove, "ax"},
};

// A type without an entry gives "?", which readEvent refuses as an unknown kind.
const char* tagOf(Type t) {
  for (auto& k : kKinds)
    if (k.type == t) return k.tag;
  return "?";
}

// The range check runs on the double, before narrowing, and allows -1e6 to 1e6 inclusive. Callers
// with tighter limits, such as axis values or "dt", check those themselves afterwards.
float readNumber(const Json& j, const char* what) {
  if (!j.is_number()) throw std::runtime_error(std::string(what) + " must be a number, got " + j.dump());
  double v = j.get<double>();
  if (!std::isfinite(v) || std::fabs(v) > 1e6) throw std::runtime_error(std::string(what) + " out of range: " + j.dump());
  return static_cast<float>(v);
}

// Reads a[at] and a[at + 1] without looking at the length, so callers must check the size first.
// An event of 4 elements with at = 2 uses elements 2 and 3.
Vec2 readPoint(const Json& a, size_t at) {
  return {readNumber(a[at], "a position"), readNumber(a[at + 1], "a position")};
}

Key readKey(const Json& j) {
  if (!j.is_string()) throw std::runtime_error("a key must be a name, got " + j.dump());
  Key k = keyFromName(j.get<std::string>());
  // The name "None" is refused here as well, so a key event that was read names a real key.
  if (k == Key::None) throw std::runtime_error("unknown key '" + j.get<std::string>() + "'");
  return k;
}

PadButton readPadButton(const Json& j) {
  PadButton b{};
  // The type test must come first, since get<std::string>() throws the library's own, less helpful
  // error on anything but a string.
  if (!j.is_string() || !padButtonFromName(j.get<std::string>(), b))
    throw std::runtime_error("unknown controller button " + j.dump());
  return b;
}

PadAxis readPadAxis(const Json& j) {
  PadAxis a{};
  if (!j.is_string() || !padAxisFromName(j.get<std::string>(), a))
    throw std::runtime_error("unknown controller axis " + j.dump());
  return a;
}

int readPointerButton(const Json& j) {
  // Compared as 64 bits, because a value such as 4294967296 would become 0 if it were cut to int
  // before the check.
  if (!j.is_number_integer() || j.get<int64_t>() < 0 || j.get<int64_t>() > 2)
    throw std::runtime_error("a mouse button is 0, 1 or 2, got " + j.dump());
  return j.get<int>();
}

int64_t readTouchId(const Json& j) {
  if (!j.is_number_integer()) throw std::runtime_error("a touch id must be a whole number, got " + j.dump());
  return j.get<int64_t>();
}

// The list holds the tag and then its values: ["pd",0,120,45.5] becomes PointerDown with code 0
// and point (120, 45.5). Fields that the kind does not use keep their defaults from InputEvent.
InputEvent readEvent(const Json& a) {
  if (!a.is_array() || a.empty() || !a[0].is_string())
    throw std::runtime_error("an event must be a list starting with its kind, got " + a.dump());
  const std::string tag = a[0].get<std::string>();
  const Kind* kind = nullptr;
  for (auto& k : kKinds)
    if (tag == k.tag) kind = &k;
  if (!kind) throw std::runtime_error("unknown event kind '" + tag + "'");
  InputEvent e;
  e.type = kind->type;
  // n counts the tag too, which is why the message says n - 1: "pm" calls need(3) and asks for 2
  // values. It has to run before a[1] and later elements are touched, and it refuses surplus
  // values as well as missing ones.
  auto need = [&](size_t n) {
    if (a.size() != n) throw std::runtime_error("event '" + tag + "' needs " + std::to_string(n - 1) + " values, got " + a.dump());
  };
  switch (e.type) {
    case Type::KeyDown:
    case Type::KeyUp:
      need(2);
      // code is shared by keys, mouse buttons, controller buttons and axes, so it has a meaning
      // only together with type.
      e.code = static_cast<int>(readKey(a[1]));
      break;
    case Type::PointerMove:
      need(3);
      e.point = readPoint(a, 1);
      break;
    case Type::PointerDown:
    case Type::PointerUp:
      need(4);
      e.code = readPointerButton(a[1]);
      e.point = readPoint(a, 2);
      break;
    case Type::TouchDown:
    case Type::TouchMove:
    case Type::TouchUp:
      need(4);
      e.id = readTouchId(a[1]);
      e.point = readPoint(a, 2);
      break;
    case Type::PadDown:
    case Type::PadUp:
      need(2);
      e.code = static_cast<int>(readPadButton(a[1]));
      break;
    case Type::PadAxisMove:
      need(3);
      e.code = static_cast<int>(readPadAxis(a[1]));
      e.value = readNumber(a[2], "an axis value");
      if (e.value < -1 || e.value > 1) throw std::runtime_error("an axis value lies in -1..1, got " + a[2].dump());
      break;
  }
  return e;
}

// The held state at the start of a recording, as events applied without edges.
std::vector<InputEvent> readStart(const Json& s) {
  // The brace lists below fill InputEvent by position: type, code, touch id, point, axis value.
  // Reordering the members of that struct would silently change or break them.
  std::vector<InputEvent> out;
  if (!s.is_object()) throw std::runtime_error("\"start\" must be an object");
  for (auto& [field, v] : s.items()) {
    if (field == "keys") {
      if (!v.is_array()) throw std::runtime_error("\"start\" \"keys\" must be a list");
      for (auto& k : v) out.push_back({Type::KeyDown, static_cast<int>(readKey(k)), 0, {}, 0});
    } else if (field == "pointer") {
      if (!v.is_array() || v.size() != 2) throw std::runtime_error("\"start\" \"pointer\" must be [x, y]");
      out.push_back({Type::PointerMove, 0, 0, readPoint(v, 0), 0});
    } else if (field == "buttons") {
      if (!v.is_array()) throw std::runtime_error("\"start\" \"buttons\" must be a list");
      for (auto& b : v) out.push_back({Type::PointerDown, readPointerButton(b), 0, {}, 0});
    } else if (field == "touches") {
      if (!v.is_array()) throw std::runtime_error("\"start\" \"touches\" must be a list");
      for (auto& t : v) {
        if (!t.is_array() || t.size() != 3) throw std::runtime_error("a touch is [id, x, y], got " + t.dump());
        out.push_back({Type::TouchDown, 0, readTouchId(t[0]), readPoint(t, 1), 0});
      }
    } else if (field == "pad") {
      if (!v.is_array()) throw std::runtime_error("\"start\" \"pad\" must be a list");
      for (auto& b : v) out.push_back({Type::PadDown, static_cast<int>(readPadButton(b)), 0, {}, 0});
    } else if (field == "axes") {
      if (!v.is_object()) throw std::runtime_error("\"start\" \"axes\" must be an object");
      // Axes are an object from name to value, unlike the lists above, so the name goes through
      // readPadAxis as a JSON string of its own.
      for (auto& [name, value] : v.items())
        out.push_back({Type::PadAxisMove, static_cast<int>(readPadAxis(name)), 0, {}, readNumber(value, "an axis value")});
    } else {
      throw std::runtime_error("unknown field \"" + field + "\" in \"start\"");
    }
  }
  // The pointer position first, and held buttons held where it is.
  std::stable_partition(out.begin(), out.end(), [](const InputEvent& e) { return e.type == Type::PointerMove; });
  // The library iterates an object in key order, so "buttons" is read before "pointer" whatever
  // the file's order; that is why the move is brought to the front first. With "pointer" [10, 20]
  // and "buttons" [0] the result is a move to (10, 20), then button 0 down at (10, 20). Without a
  // "pointer" field the buttons get the default Vec2.
  Vec2 at;
  for (auto& e : out)
    if (e.type == Type::PointerMove) at = e.point;
    else if (e.type == Type::PointerDown) e.point = at;
  return out;
}

}  // namespace

// The shortest text that reads back as the same float. The reader goes
// through double, so that path is checked too; the rare value it would round
// differently is written as its exact double instead.
static std::string formatFloat(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating zero, so the string is cut at r.ptr. For 0.1f it yields "0.1",
  // which strtod and the cast bring back to the same float, so the short text is used.
  std::string out(buf, r.ptr);
  if (static_cast<float>(std::strtod(out.c_str(), nullptr)) == v) return out;
  // Each float is exactly a double, so text that restores this double also restores v after the
  // cast.
  r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v));
  return std::string(buf, r.ptr);
}

// Writes the compact form that readEvent takes: half deflection of the left stick gives
// ["ax","LeftX",0.5].
std::string eventToJson(const InputEvent& e) {
  std::string s = "[\"";
  s += tagOf(e.type);
  s += '"';
  // Names go in without escaping, which holds as long as the name tables contain no quotes or
  // backslashes.
  auto name = [&](const char* n) { s += ",\""; s += n; s += '"'; };
  // JSON has no way to write NaN or infinity, so such a value becomes 0.
  auto number = [&](float v) { s += ','; s += formatFloat(std::isfinite(v) ? v : 0.0f); };
  switch (e.type) {
    case Type::KeyDown:
    case Type::KeyUp: name(keyName(static_cast<Key>(e.code))); break;
    case Type::PointerMove: number(e.point.x); number(e.point.y); break;
    case Type::PointerDown:
    case Type::PointerUp:
      s += ',' + std::to_string(e.code);
      number(e.point.x);
      number(e.point.y);
      break;
    case Type::TouchDown:
    case Type::TouchMove:
    case Type::TouchUp:
      s += ',' + std::to_string(e.id);
      number(e.point.x);
      number(e.point.y);
      break;
    case Type::PadDown:
    case Type::PadUp: name(padButtonName(static_cast<PadButton>(e.code))); break;
    case Type::PadAxisMove:
      name(padAxisName(static_cast<PadAxis>(e.code)));
      number(e.value);
      break;
  }
  s += ']';
  return s;
}

// The two flags order the lines: until header is set a line is taken as the header, and once ended
// is set a further line with content is an error. The first error abandons the whole recording.
InputRecording readRecording(std::istream& in, const std::string& name) {
  InputRecording rec;
  std::string line;
  int lineNo = 0;
  bool header = false, ended = false;
  auto fail = [&](const std::string& what) -> InputFileError {
    return InputFileError(name + ":" + std::to_string(lineNo) + ": " + what);
  };
  while (std::getline(in, line)) {
    ++lineNo;
    // getline splits at the line feed only, so a file with Windows line endings leaves a carriage
    // return here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines are allowed anywhere, even after the closing line. They have already been
    // counted, so reported line numbers match the file.
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    // Measured on the raw text, before a nested value is built from it.
    if (jsonNesting(line) > kJsonNestingLimit)
      throw fail("nested " + std::to_string(jsonNesting(line)) + " levels deep, more than the " +
                 std::to_string(kJsonNestingLimit) + " allowed");
    // With exceptions turned off, broken text comes back as a discarded value, so the message
    // below can say what was expected.
    Json j = Json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object())
      throw fail(header ? "not a JSON object on one line" : "not an input recording (the first line must be its JSON header)");
    if (ended) throw fail("lines after the closing {\"end\": ...} line");
    try {
      if (!header) {
        // j is not const, so j["format"] would insert a missing field as null; contains() is asked
        // first. Format and version are checked before the rest, so a foreign file is named as
        // such rather than blamed for a missing scene.
        if (!j.contains("format") || j["format"] != "game-input")
          throw std::runtime_error("not an input recording (the header lacks \"format\": \"game-input\")");
        if (!j.contains("version") || !j["version"].is_number_integer() || j["version"].get<int>() != 1)
          throw std::runtime_error("unsupported recording version " + (j.contains("version") ? j["version"].dump() : "(none)"));
        if (!j.contains("scene") || !j["scene"].is_string() || j["scene"].get<std::string>().empty())
          throw std::runtime_error("the header names no \"scene\" to start in");
        rec.scene = j["scene"].get<std::string>();
        if (j.contains("window")) {
          auto& w = j["window"];
          if (!w.is_array() || w.size() != 2 || !w[0].is_number_integer() || !w[1].is_number_integer())
            throw std::runtime_error("\"window\" must be [width, height]");
          rec.windowWidth = w[0].get<int>();
          rec.windowHeight = w[1].get<int>();
        }
        if (j.contains("seed")) {
          // The parser stores whole numbers from 0 up as unsigned, so -1 and 1.5 fail here while
          // the full 64-bit range is accepted.
          if (!j["seed"].is_number_unsigned()) throw std::runtime_error("\"seed\" must be a whole number from 0");
          rec.seed = j["seed"].get<uint64_t>();
          // Keeps a recorded seed of 0 apart from a header without a seed.
          rec.hasSeed = true;
        }
        if (j.contains("content")) {
          if (!j["content"].is_string()) throw std::runtime_error("\"content\" must be a text");
          rec.content = j["content"].get<std::string>();
        }
        if (j.contains("start")) {
          const Json& s = j["start"];
          if (s.is_object() && s.contains("smoothed")) {
            // readStart refuses fields it does not know, so it gets a copy without "smoothed", and
            // the values are read from the original below.
            Json rest = s;
            rest.erase("smoothed");
            rec.start = readStart(rest);
            if (!s["smoothed"].is_object()) throw std::runtime_error("\"start\" \"smoothed\" must be an object");
            for (auto& [axis, v] : s["smoothed"].items()) {
              float x = readNumber(v, "a smoothed axis value");
              if (x < -1 || x > 1) throw std::runtime_error("a smoothed axis value lies in -1..1, got " + v.dump());
              rec.smoothed[axis] = x;
            }
          } else {
            rec.start = readStart(s);
          }
        }
        header = true;
        continue;
      }
      // Tested before "f", so a line with both fields is refused as a bad closing line instead of
      // being taken as a frame.
      if (j.contains("end")) {
        if (j.size() != 1 || !j["end"].is_number_integer()) throw std::runtime_error("the closing line is {\"end\": frames}");
        int64_t end = j["end"].get<int64_t>();
        int64_t last = rec.frames.empty() ? 0 : rec.frames.back().frame;
        // The end may equal the last frame or lie after it: with a last frame of 120, 120 and 300
        // pass and 119 fails. Without frames, 0 is the lowest end allowed.
        if (end < last) throw std::runtime_error("ends at frame " + std::to_string(end) + " before its last frame " + std::to_string(last));
        rec.frameCount = end;
        ended = true;
        continue;
      }
      if (!j.contains("f") || !j["f"].is_number_integer()) throw std::runtime_error("a frame line needs a frame number \"f\"");
      InputRecording::Frame fr;
      fr.frame = j["f"].get<int64_t>();
      int64_t last = rec.frames.empty() ? 0 : rec.frames.back().frame;
      // Numbers must rise strictly but may leave gaps, and since last starts at 0 the first frame
      // is at least 1.
      if (fr.frame <= last)
        throw std::runtime_error("frame " + std::to_string(fr.frame) + " does not come after frame " + std::to_string(last));
      for (auto& [field, v] : j.items()) {
        if (field == "f") continue;
        if (field == "dt") {
          fr.dt = readNumber(v, "\"dt\"");
          if (fr.dt <= 0 || fr.dt > 10) throw std::runtime_error("\"dt\" must be a frame time in seconds, got " + v.dump());
        } else if (field == "e") {
          if (!v.is_array()) throw std::runtime_error("\"e\" must be a list of events");
          for (auto& ev : v) fr.events.push_back(readEvent(ev));
        } else {
          throw std::runtime_error("unknown field \"" + field + "\" in a frame line");
        }
      }
      rec.frames.push_back(std::move(fr));
    } catch (const InputFileError&) {
      // Handlers are tried in order, so this one keeps an error that already names its place from
      // getting a second prefix below.
      throw;
    } catch (const std::exception& e) {
      throw fail(e.what());
    }
  }
  // Asked first, because a read error also ends the loop and would otherwise look like an empty or
  // shortened file.
  if (in.bad()) throw InputFileError(name + ": could not be read");
  // A first line with content either sets header or throws, so only a file with nothing but blank
  // lines gets here.
  if (!header) throw InputFileError(name + ": empty, not an input recording");
  if (!ended) {
    // Reached only when the text stops between lines; a line cut in the middle fails to parse
    // above. The last frame's number then serves as the length.
    rec.frameCount = rec.frames.empty() ? 0 : rec.frames.back().frame;
    Log::warning(name + ": the recording has no closing line (cut short?); replaying its " +
                 std::to_string(rec.frameCount) + " frames");
  }
  return rec;
}

InputRecording readRecording(const std::filesystem::path& file) {
  // Binary mode hands over the bytes unchanged on each platform, and the line loop deals with
  // carriage returns itself.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw InputFileError(file.string() + ": cannot be opened");
  return readRecording(in, file.string());
}

}  // namespace engine
