/*
 * Turns animator JSON into an AnimatorData and runs the state machine it describes. Parsing takes
 * parameters, states, start and transitions in that order, because the later sections are checked
 * against names found in the earlier ones, and the first problem ends the load with a message. An
 * Animator shares the parsed data read-only and keeps its own copy of the parameters, so several
 * can run from one asset. Setters change that copy, update tests transitions against it, and enter
 * switches the state and tells the listener.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/anim/asset_file.h"
#include "engine/core/json_file.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Carries a message from any depth of the parsing helpers up to parseAnimator, which catches it
// and returns it as the result's error.
struct LoadError {
  std::string message;
};

// Being noreturn, it lets callers go on after a check as if the value were valid, with no return
// path of their own.
[[noreturn]] void fail(const std::string& where, const std::string& what) { throw LoadError{where + ": " + what}; }

using anim_detail::inQuotes;

// Refuses a misspelled key, which would otherwise be ignored and leave a default in place
// unnoticed. Callers make sure `obj` is an object first, since key() throws on the iterator of an
// array.
void checkFields(const json& obj, std::initializer_list<std::string_view> allowed, const std::string& where) {
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
      fail(where, "unknown field " + inQuotes(it.key()));
}

std::string text(const json& obj, const char* key, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) fail(where, "missing field " + inQuotes(key));
  if (!it->is_string()) fail(where, "field " + inQuotes(key) + " must be a text");
  return it->get<std::string>();
}

const char* typeName(AnimatorParamType t) {
  switch (t) {
    case AnimatorParamType::Bool: return "bool";
    case AnimatorParamType::Float: return "float";
    case AnimatorParamType::Int: return "int";
    case AnimatorParamType::Trigger: return "trigger";
  }
  return "?";
}

AnimatorParam parseParam(const json& j, const std::string& where) {
  std::string type;
  // Points into `j`, so nothing is copied. Null means no default was given, and the initial values
  // of AnimatorParam then stand.
  const json* def = nullptr;
  if (j.is_string()) {
    type = j.get<std::string>();
  } else if (j.is_object()) {
    checkFields(j, {"type", "default"}, where);
    type = text(j, "type", where);
    if (j.contains("default")) def = &j["default"];
  } else {
    fail(where, "must be a type name or {\"type\": ..., \"default\": ...}");
  }
  AnimatorParam p;
  if (type == "bool") {
    p.type = AnimatorParamType::Bool;
    if (def && !def->is_boolean()) fail(where, "the default of a bool must be true or false");
    if (def) p.boolValue = def->get<bool>();
  } else if (type == "float") {
    p.type = AnimatorParamType::Float;
    if (def && !def->is_number()) fail(where, "the default of a float must be a number");
    if (def) p.floatValue = def->get<float>();
  } else if (type == "int") {
    p.type = AnimatorParamType::Int;
    // Stricter than the float case: 2 passes, but 2.0 is refused because the JSON library stores
    // it as a floating-point number. A float parameter takes both.
    if (def && !def->is_number_integer()) fail(where, "the default of an int must be an integer");
    if (def) p.intValue = def->get<int>();
  } else if (type == "trigger") {
    p.type = AnimatorParamType::Trigger;
    if (def) fail(where, "a trigger has no default");
  } else {
    fail(where, "unknown parameter type " + inQuotes(type) + " (bool, float, int, trigger)");
  }
  return p;
}

// Looks the parameter up to learn which comparisons its type allows, so data.parameters must be
// complete before any transition is parsed.
AnimatorCondition parseCondition(const json& j, const AnimatorData& data, const std::string& where) {
  if (!j.is_object()) fail(where, "must be an object");
  AnimatorCondition c;
  c.param = text(j, "param", where);
  auto it = data.parameters.find(c.param);
  if (it == data.parameters.end()) fail(where, "unknown parameter " + inQuotes(c.param));
  const AnimatorParamType type = it->second.type;
  // The key must be present: `j` is const, and operator[] on a const object does not insert a
  // missing key. The calls below come after contains() or after every other key is ruled out.
  auto numberOf = [&](const char* key) {
    if (!j[key].is_number()) fail(where, "field " + inQuotes(key) + " must be a number");
    return j[key].get<float>();
  };
  const std::string kind = std::string("a ") + typeName(type) + " parameter";
  switch (type) {
    case AnimatorParamType::Trigger:
      checkFields(j, {"param"}, where);
      c.op = AnimatorCondition::Op::Triggered;
      break;
    case AnimatorParamType::Bool:
      checkFields(j, {"param", "is"}, where);
      if (!j.contains("is") || !j["is"].is_boolean()) fail(where, kind + " needs \"is\": true or false");
      c.op = j["is"].get<bool>() ? AnimatorCondition::Op::IsTrue : AnimatorCondition::Op::IsFalse;
      break;
    case AnimatorParamType::Float:
    case AnimatorParamType::Int: {
      if (type == AnimatorParamType::Float)
        checkFields(j, {"param", "greater", "less"}, where);
      else
        checkFields(j, {"param", "greater", "less", "equals", "notEquals"}, where);
      // One entry is "param" and checkFields has limited the rest, so a size of 2 means exactly
      // one comparison. "greater" together with "less" gives 3 and is refused; a range takes two
      // conditions in the "when" list.
      if (j.size() != 2) fail(where, kind + " needs exactly one comparison");
      if (j.contains("greater")) {
        c.op = AnimatorCondition::Op::Greater;
        c.value = numberOf("greater");
      } else if (j.contains("less")) {
        c.op = AnimatorCondition::Op::Less;
        c.value = numberOf("less");
      } else if (j.contains("equals")) {
        c.op = AnimatorCondition::Op::Equals;
        c.value = numberOf("equals");
      } else {
        // Only an int parameter gets here: a float one allows just "greater" and "less", and one
        // of them must be present by now.
        c.op = AnimatorCondition::Op::NotEquals;
        c.value = numberOf("notEquals");
      }
      break;
    }
  }
  return c;
}

// Drops the folders and the last extension only: "animators/door.json" gives "door", and
// "a.b.json" gives "a.b".
std::string baseName(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = base.rfind('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

}  // namespace

// Returns an index into `states`, or -1 for an unknown name. Since -1 in AnimatorTransition::from
// means any state, a caller must test the result before storing it there.
int AnimatorData::findState(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

AnimatorLoadResult parseAnimator(std::string_view jsonText, const std::string& sourceName) {
  AnimatorLoadResult result;
  try {
    json root;
    try {
      // A syntax error is rethrown through fail so that its message starts with the source name
      // like the others; the outer catch then picks it up.
      root = parseJsonText(jsonText);
    } catch (const JsonTextError& e) {
      fail(sourceName, e.what());
    }
    if (!root.is_object()) fail(sourceName, "must be an object");
    checkFields(root, {"parameters", "states", "start", "transitions"}, sourceName);
    auto data = std::make_shared<AnimatorData>();
    data->name = baseName(sourceName);
    data->source = sourceName;
    if (root.contains("parameters")) {
      if (!root["parameters"].is_object()) fail(sourceName, "\"parameters\" must be an object of name to type");
      for (auto it = root["parameters"].begin(); it != root["parameters"].end(); ++it)
        data->parameters[it.key()] = parseParam(*it, sourceName + ": parameter " + inQuotes(it.key()));
    }
    if (root.contains("states")) {
      if (!root["states"].is_array()) fail(sourceName, "\"states\" must be a list");
      for (size_t i = 0; i < root["states"].size(); ++i) {
        const json& j = root["states"][i];
        std::string where = sourceName + ": state " + std::to_string(i);
        if (!j.is_object()) fail(where, "must be an object");
        AnimatorStateData s;
        s.name = text(j, "name", where);
        where += " (" + inQuotes(s.name) + ")";
        // The name is read before the remaining fields are checked, so these messages can show it
        // beside the index.
        checkFields(j, {"name", "animation", "loop", "track"}, where);
        // The new state is not in the list yet, so this compares it with earlier ones only. Names
        // must be unique because "start" and the transitions refer to states by name.
        if (data->findState(s.name) >= 0) fail(where, "a second state with this name");
        s.animation = text(j, "animation", where);
        if (j.contains("loop")) {
          if (!j["loop"].is_boolean()) fail(where, "field \"loop\" must be true or false");
          s.loop = j["loop"].get<bool>();
        }
        if (j.contains("track")) {
          // The type test comes first, and the range is tested as a 64-bit value, so a huge number
          // is refused before it is narrowed to int below.
          if (!j["track"].is_number_integer() || j["track"].get<int64_t>() < 0 || j["track"].get<int64_t>() > 15)
            fail(where, "field \"track\" must be an integer 0-15");
          s.track = j["track"].get<int>();
        }
        data->states.push_back(std::move(s));
      }
    }
    if (root.contains("start")) {
      if (!root["start"].is_string()) fail(sourceName, "\"start\" must be a state name");
      // Without "start" the index stays 0, the first state. An asset with no states keeps that 0
      // too, so users of `start` must check that `states` is not empty.
      data->start = data->findState(root["start"].get<std::string>());
      if (data->start < 0) fail(sourceName, "\"start\" names unknown state " + inQuotes(root["start"].get<std::string>()));
    }
    if (root.contains("transitions")) {
      if (!root["transitions"].is_array()) fail(sourceName, "\"transitions\" must be a list");
      for (size_t i = 0; i < root["transitions"].size(); ++i) {
        const json& j = root["transitions"][i];
        const std::string where = sourceName + ": transition " + std::to_string(i);
        if (!j.is_object()) fail(where, "must be an object");
        checkFields(j, {"from", "to", "when", "afterEnd"}, where);
        AnimatorTransition t;
        const std::string from = text(j, "from", where), to = text(j, "to", where);
        // "*" and a failed lookup both give -1, so the next check also looks at the text to tell
        // them apart.
        t.from = from == "*" ? -1 : data->findState(from);
        if (from != "*" && t.from < 0) fail(where, "\"from\" names unknown state " + inQuotes(from));
        t.to = data->findState(to);
        if (t.to < 0) fail(where, "\"to\" names unknown state " + inQuotes(to));
        if (j.contains("afterEnd")) {
          if (!j["afterEnd"].is_boolean()) fail(where, "field \"afterEnd\" must be true or false");
          t.afterEnd = j["afterEnd"].get<bool>();
        }
        if (j.contains("when")) {
          if (!j["when"].is_array()) fail(where, "field \"when\" must be a list of conditions");
          for (size_t k = 0; k < j["when"].size(); ++k)
            t.conditions.push_back(parseCondition(j["when"][k], *data, where + ", condition " + std::to_string(k)));
        }
        // An empty "when" list counts as no condition, so it is accepted only along with
        // "afterEnd".
        if (t.conditions.empty() && !t.afterEnd)
          fail(where, "a transition needs a condition or \"afterEnd\", or it would fire every frame");
        data->transitions.push_back(std::move(t));
      }
    }
    // Set only once everything has passed, so a failed load leaves data null and the result tests
    // false.
    result.data = std::move(data);
  } catch (const LoadError& e) {
    result.error = e.message;
  } catch (const json::exception& e) {
    // Covers errors the JSON library raises itself during the reads above, so they too come back
    // as a message and not as an exception.
    result.error = sourceName + ": " + e.what();
  }
  return result;
}

AnimatorLoadResult loadAnimatorFile(const std::string& path, const std::string& sourceName) {
  const std::string label = sourceName.empty() ? path : sourceName;
  std::string error;
  auto text = anim_detail::readAssetFile(path, label, "animator", error);
  if (!text) return {nullptr, error};
  return parseAnimator(*text, label);
}

Animator::Animator(std::shared_ptr<const AnimatorData> data) { setData(std::move(data)); }

// The listener is kept across a change of data. With null data or an asset without states, the
// state stays -1 and only the parameters work.
void Animator::setData(std::shared_ptr<const AnimatorData> data) {
  data_ = std::move(data);
  params_.clear();
  state_ = -1;
  stateTime_ = 0.0f;
  animationEnded_ = false;
  if (!data_) return;
  // Filled before enter, so a listener called from there already reads the new defaults.
  for (const auto& [name, p] : data_->parameters) params_[name] = p;
  if (!data_->states.empty()) enter(data_->start);
}

// Replaces the whole parameter, type included, so `value.type` must equal `type`, as it does in
// each setter below.
bool Animator::set(const std::string& name, AnimatorParamType type, const AnimatorParam& value) {
  auto it = params_.find(name);
  if (it == params_.end()) {
    params_[name] = value;
    return true;
  }
  if (it->second.type != type) return false;
  it->second = value;
  return true;
}

bool Animator::setBool(const std::string& name, bool value) {
  AnimatorParam p;
  p.type = AnimatorParamType::Bool;
  p.boolValue = value;
  return set(name, p.type, p);
}

bool Animator::setFloat(const std::string& name, float value) {
  AnimatorParam p;
  p.type = AnimatorParamType::Float;
  p.floatValue = value;
  return set(name, p.type, p);
}

bool Animator::setInteger(const std::string& name, int value) {
  AnimatorParam p;
  p.type = AnimatorParamType::Int;
  p.intValue = value;
  return set(name, p.type, p);
}

bool Animator::setTrigger(const std::string& name) {
  AnimatorParam p;
  p.type = AnimatorParamType::Trigger;
  // A trigger keeps its pending flag in boolValue. It stays set over any number of updates until a
  // transition that tests it is taken or resetTrigger clears it.
  p.boolValue = true;
  return set(name, p.type, p);
}

// The fresh parameter has boolValue false, which clears the flag. An unknown name is added as an
// unset trigger.
bool Animator::resetTrigger(const std::string& name) {
  AnimatorParam p;
  p.type = AnimatorParamType::Trigger;
  return set(name, p.type, p);
}

bool Animator::getBool(std::string_view name) const {
  auto it = params_.find(name);
  return it != params_.end() && it->second.type == AnimatorParamType::Bool && it->second.boolValue;
}

float Animator::getFloat(std::string_view name) const {
  auto it = params_.find(name);
  return it != params_.end() && it->second.type == AnimatorParamType::Float ? it->second.floatValue : 0.0f;
}

int Animator::getInteger(std::string_view name) const {
  auto it = params_.find(name);
  return it != params_.end() && it->second.type == AnimatorParamType::Int ? it->second.intValue : 0;
}

bool Animator::isTriggerSet(std::string_view name) const {
  auto it = params_.find(name);
  return it != params_.end() && it->second.type == AnimatorParamType::Trigger && it->second.boolValue;
}

std::optional<AnimatorParamType> Animator::parameterType(std::string_view name) const {
  auto it = params_.find(name);
  if (it == params_.end()) return std::nullopt;
  return it->second.type;
}

const AnimatorStateData* Animator::currentState() const {
  if (!data_ || state_ < 0 || static_cast<size_t>(state_) >= data_->states.size()) return nullptr;
  return &data_->states[state_];
}

// All conditions must hold together. An empty list passes, which is how a transition with only
// "afterEnd" fires. Nothing is changed here; triggers are cleared in update once a transition has
// been chosen.
bool Animator::holds(const AnimatorTransition& t) const {
  if (t.afterEnd && !animationEnded_) return false;
  for (const AnimatorCondition& c : t.conditions) {
    auto it = params_.find(c.param);
    if (it == params_.end()) return false;
    const AnimatorParam& p = it->second;
    const float v = p.type == AnimatorParamType::Int ? static_cast<float>(p.intValue) : p.floatValue;
    bool ok = false;
    switch (c.op) {
      case AnimatorCondition::Op::IsTrue: ok = p.boolValue; break;
      case AnimatorCondition::Op::IsFalse: ok = !p.boolValue; break;
      case AnimatorCondition::Op::Triggered: ok = p.boolValue; break;
      case AnimatorCondition::Op::Greater: ok = v > c.value; break;
      case AnimatorCondition::Op::Less: ok = v < c.value; break;
      // Equality is tested between integers, with the float from the file rounded to the nearest:
      // an "equals" of 2.6 matches the value 3.
      case AnimatorCondition::Op::Equals: ok = p.intValue == static_cast<int>(std::lround(c.value)); break;
      case AnimatorCondition::Op::NotEquals: ok = p.intValue != static_cast<int>(std::lround(c.value)); break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::update(float dt) {
  if (!hasStates() || state_ < 0) return false;
  // A NaN or infinite step would spoil the state time until the next state change. Such a step,
  // like a zero or negative one, adds nothing, but transitions are still tested.
  if (std::isfinite(dt) && dt > 0.0f) stateTime_ += dt;
  const AnimatorTransition* chosen = nullptr;
  // Pass 0 looks at the current state's own transitions, pass 1 at the "*" ones. In state 1, a
  // holding 1 to 2 wins over a holding "*" to 0 even when the latter comes first in the file.
  for (int pass = 0; pass < 2 && !chosen; ++pass) {
    for (const AnimatorTransition& t : data_->transitions) {
      // A transition that names the same state as "from" and "to" is allowed and restarts it; only
      // "*" ones skip the current state.
      const bool mine = pass == 0 ? t.from == state_ : (t.from == -1 && t.to != state_);
      if (mine && holds(t)) {
        chosen = &t;
        break;
      }
    }
  }
  if (!chosen) return false;
  // Done before enter, so a trigger that the listener sets again is not wiped. The parameters
  // exist, as holds has just found them. Triggers tested only by transitions not taken stay set.
  for (const AnimatorCondition& c : chosen->conditions)
    if (c.op == AnimatorCondition::Op::Triggered) params_[c.param].boolValue = false;
  enter(chosen->to);
  return true;
}

void Animator::setStateListener(StateListener listener) {
  listener_ = std::move(listener);
  if (listener_ && currentState()) listener_(*currentState());
}

// Time and the ended flag are reset before the listener runs, so whatever the listener changes
// through this animator is kept.
void Animator::enter(int state) {
  state_ = state;
  stateTime_ = 0.0f;
  animationEnded_ = false;
  if (listener_ && currentState()) {
    // Calls a copy, because the listener may replace listener_ through setStateListener, which
    // would destroy the function while it runs.
    StateListener l = listener_;
    l(*currentState());
  }
}

}  // namespace engine
