// Reading the named buttons and axes of content/input.json, and the content
// check that refuses a map naming keys or controls we do not have.
#include <cmath>

#include "engine/content/scene_builder.h"
#include "engine/core/json_file.h"
#include "engine/input/input.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Turns the JSON of an input map into bindings, noting problems as text and reading on instead of
// stopping at the first. parseInputMap walks the sections and hands each entry to button() or
// axis(), which pass the fields to small typed readers. Those report through problem(), which also
// clears the shared ok flag. parseInputMap sets ok before each entry and keeps the entry only if
// it is still true afterwards, so a bad name drops one binding and leaves the others. The content
// check at the end runs the same parser for its problems alone.
struct MapReader {
  std::string where;
  std::vector<std::string>& problems;
  bool ok = true;

  void problem(const std::string& at, const std::string& what) {
    problems.push_back(where + ": " + at + ": " + what);
    ok = false;
  }

  // A list of names, each turned into a T by `lookup`; a single name is taken as a list of one.
  template <class T, class F>
  void names(const Json& j, const std::string& at, std::vector<T>& out, const char* kind, F lookup) {
    // Good names are appended even when a neighbour fails: ["Space", "Foo"] adds Space, reports
    // Foo and leaves ok false, so the whole binding is dropped later. Duplicates are kept, and an
    // empty list adds nothing.
    auto one = [&](const Json& n) {
      if (!n.is_string()) {
        problem(at, std::string("expected a ") + kind + " name, got " + n.dump());
        return;
      }
      T v{};
      if (!lookup(n.get<std::string>(), v)) {
        problem(at, std::string("unknown ") + kind + " '" + n.get<std::string>() + "'");
        return;
      }
      out.push_back(v);
    };
    if (j.is_array()) {
      for (auto& n : j) one(n);
    } else {
      one(j);
    }
  }

  void keys(const Json& j, const std::string& at, std::vector<Key>& out) {
    names(j, at, out, "key", [](const std::string& n, Key& k) {
      k = keyFromName(n);
      // Key::None is the answer for an unknown name, so writing "None" or an empty name is
      // reported as unknown too.
      return k != Key::None;
    });
  }
  void padButtons(const Json& j, const std::string& at, std::vector<PadButton>& out) {
    names(j, at, out, "controller button", [](const std::string& n, PadButton& b) { return padButtonFromName(n, b); });
  }
  void padAxes(const Json& j, const std::string& at, std::vector<PadAxis>& out) {
    names(j, at, out, "controller axis", [](const std::string& n, PadAxis& a) { return padAxisFromName(n, a); });
  }

  bool number(const Json& j, const std::string& at, float lo, float hi, float& out) {
    // Whole numbers pass as well, and both limits are allowed values. On failure out is left
    // alone.
    if (!j.is_number() || !std::isfinite(j.get<double>())) {
      problem(at, "expected a number, got " + j.dump());
      return false;
    }
    double v = j.get<double>();
    if (v < lo || v > hi) {
      problem(at, "must lie between " + Json(lo).dump() + " and " + Json(hi).dump() + ", is " + j.dump());
      return false;
    }
    out = static_cast<float>(v);
    return true;
  }
  void flag(const Json& j, const std::string& at, bool& out) {
    // Only a JSON boolean counts; 0, 1 or the text "true" is reported.
    if (!j.is_boolean()) {
      problem(at, "expected true or false, got " + j.dump());
      return;
    }
    out = j.get<bool>();
  }

  void button(const std::string& name, const Json& j, ButtonBinding& b) {
    std::string at = "button '" + name + "'";
    if (!j.is_object()) {
      problem(at, "expected an object with \"keys\", \"pad\" or \"pointer\"");
      return;
    }
    for (auto& [field, v] : j.items()) {
      std::string f = at + " \"" + field + "\"";
      if (field == "keys") {
        keys(v, f, b.keys);
      } else if (field == "pad") {
        padButtons(v, f, b.pad);
      } else if (field == "pointer") {
        // A single number is wrapped into a list so that one loop handles both forms: 1 is read as
        // [1].
        const Json list = v.is_array() ? v : Json::array({v});
        for (auto& n : list) {
          if (!n.is_number_integer() || n.get<int>() < 0 || n.get<int>() > 2)
            problem(f, "expected a mouse button 0, 1 or 2, got " + n.dump());
          else
            b.pointer.push_back(n.get<int>());
        }
      } else {
        problem(at, "unknown field \"" + field + "\"");
      }
    }
  }

  void axis(const std::string& name, const Json& j, AxisBinding& a) {
    std::string at = "axis '" + name + "'";
    if (!j.is_object()) {
      problem(at, "expected an object with \"negative\", \"positive\" or \"pad\"");
      return;
    }
    // A field that is absent keeps its default from AxisBinding. A misspelt one, such as
    // "deadzone" for "deadZone", is reported rather than skipped.
    for (auto& [field, v] : j.items()) {
      std::string f = at + " \"" + field + "\"";
      if (field == "negative") keys(v, f, a.negative);
      else if (field == "positive") keys(v, f, a.positive);
      else if (field == "padNegative") padButtons(v, f, a.padNegative);
      else if (field == "padPositive") padButtons(v, f, a.padPositive);
      else if (field == "pad") padAxes(v, f, a.padAxes);
      else if (field == "invert") flag(v, f, a.invert);
      else if (field == "snap") flag(v, f, a.snap);
      else if (field == "deadZone") number(v, f, 0.0f, 0.99f, a.deadZone);
      else if (field == "sensitivity") number(v, f, 0.001f, 1e6f, a.sensitivity);
      else if (field == "gravity") number(v, f, 0.0f, 1e6f, a.gravity);
      else problem(at, "unknown field \"" + field + "\"");
    }
  }
};

}  // namespace

// Problems are appended and the list is not cleared first, so a caller that wants to know whether
// this map failed must compare the list before and after.
InputMap parseInputMap(const nlohmann::json& j, const std::string& where, std::vector<std::string>& problems) {
  InputMap map;
  MapReader r{where, problems};
  if (!j.is_object()) {
    problems.push_back(where + ": expected an object with \"buttons\" and \"axes\"");
    return map;
  }
  for (auto& [section, v] : j.items()) {
    if (section != "buttons" && section != "axes") {
      problems.push_back(where + ": unknown section \"" + section + "\"");
      continue;
    }
    if (!v.is_object()) {
      problems.push_back(where + ": \"" + section + "\" must be an object of names");
      continue;
    }
    for (auto& [name, entry] : v.items()) {
      // Without this reset, one bad entry would also discard the good ones after it.
      r.ok = true;
      if (section == "buttons") {
        ButtonBinding b;
        r.button(name, entry, b);
        if (r.ok) map.buttons[name] = std::move(b);
      } else {
        AxisBinding a;
        r.axis(name, entry, a);
        if (r.ok) map.axes[name] = std::move(a);
      }
    }
  }
  return map;
}

namespace {

// The input map is optional: a content folder without one has no named controls.
ContentCheckRegistration checkInputMap([](Engine& e, std::vector<std::string>& problems) {
  const Json& j = e.project().inputFile();
  if (j.is_null()) return;
  // A discarded value is how the JSON library marks text that did not parse, so there is nothing
  // to walk and only the stored reason is passed on.
  if (j.is_discarded()) {
    problems.push_back("input.json: " + e.project().inputFileProblem());
    return;
  }
  parseInputMap(j, "input.json", problems);
});

}  // namespace

}  // namespace engine
