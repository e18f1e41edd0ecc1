// The animator: named bool, float, int and trigger parameters and, where an
// asset gives one, a small state machine over them whose states name the
// skeleton animation to play.
//
// Asset format, content/animators/<name>.json:
//
//   {
//     "parameters": {"Ground": "bool", "Speed": {"type": "float", "default": 0},
//                    "Hits": "int", "Jump": "trigger"},
//     "states": [{"name": "Idle", "animation": "Idle", "loop": true, "track": 0},
//                {"name": "Hit", "animation": "Raje Hit", "loop": false}],
//     "start": "Idle",                   // default: the first state
//     "transitions": [
//       {"from": "Idle", "to": "Hit", "when": [{"param": "Jump"}]},
//       {"from": "*", "to": "Idle", "when": [{"param": "Ground", "is": true},
//                                            {"param": "Speed", "less": 0.1}]},
//       {"from": "Hit", "to": "Idle", "afterEnd": true}
//     ]
//   }
//
// Conditions: bool {"is": true|false}; float {"greater": v} or {"less": v};
// int {"equals"|"notEquals"|"greater"|"less": v}; trigger: just the name, and
// it holds while the trigger is set. "afterEnd" also waits until the state's
// animation has finished once (a once-entry ended or a loop finished a cycle).
// Each update takes at most one transition: the first that holds, the
// current state's own before the "*" ones, in file order; a "*" transition
// never re-enters the state it would leave. Triggers a transition tests are
// consumed when it is taken.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorParamType { Bool, Float, Int, Trigger };

struct AnimatorParam {
  AnimatorParamType type = AnimatorParamType::Bool;
  bool boolValue = false;  // Bool and Trigger
  float floatValue = 0.0f;
  int intValue = 0;
};

struct AnimatorCondition {
  enum class Op { IsTrue, IsFalse, Greater, Less, Equals, NotEquals, Triggered };
  std::string param;
  Op op = Op::Triggered;
  float value = 0.0f;
};

struct AnimatorStateData {
  std::string name;
  std::string animation;
  bool loop = true;
  int track = 0;
};

struct AnimatorTransition {
  int from = -1;  // -1: from any state
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool afterEnd = false;
};

struct AnimatorData {
  static constexpr const char* kAssetKind = "animator";

  std::string name;
  std::string source;
  std::map<std::string, AnimatorParam, std::less<>> parameters;  // with their defaults
  std::vector<AnimatorStateData> states;
  std::vector<AnimatorTransition> transitions;
  int start = 0;

  int findState(std::string_view stateName) const;
};

struct AnimatorLoadResult {
  std::shared_ptr<const AnimatorData> data;
  std::string error;
  explicit operator bool() const { return data != nullptr; }
};

AnimatorLoadResult parseAnimator(std::string_view jsonText, const std::string& sourceName);
// Messages name `sourceName`, or the path when it is empty.
AnimatorLoadResult loadAnimatorFile(const std::string& path, const std::string& sourceName = {});

class Animator {
public:
  using StateListener = std::function<void(const AnimatorStateData&)>;

  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorData> data);

  // Resets parameters to the asset's defaults and enters the start state.
  void setData(std::shared_ptr<const AnimatorData> data);
  const std::shared_ptr<const AnimatorData>& data() const { return data_; }

  // Setting a name the animator does not hold yet adds it with that type;
  // setting one declared with another type is refused (false).
  bool setBool(const std::string& name, bool value);
  bool setFloat(const std::string& name, float value);
  bool setInteger(const std::string& name, int value);
  bool setTrigger(const std::string& name);
  bool resetTrigger(const std::string& name);
  // Unknown names and other types read as false / 0.
  bool getBool(std::string_view name) const;
  float getFloat(std::string_view name) const;
  int getInteger(std::string_view name) const;
  bool isTriggerSet(std::string_view name) const;
  bool hasParameter(std::string_view name) const { return params_.count(name) > 0; }
  std::optional<AnimatorParamType> parameterType(std::string_view name) const;

  // State machine; all of it is inert without states.
  bool hasStates() const { return data_ && !data_->states.empty(); }
  const AnimatorStateData* currentState() const;
  float stateTime() const { return stateTime_; }
  // Told by whoever plays the state's animation.
  void notifyAnimationEnded() { animationEnded_ = true; }
  // Advances the state time and takes at most one transition; true if it did.
  bool update(float dt);
  // Called on entering a state, the start state included (also from setData
  // when the listener is already there, and at once when it is set later).
  void setStateListener(StateListener listener);

private:
  bool set(const std::string& name, AnimatorParamType type, const AnimatorParam& value);
  bool holds(const AnimatorTransition& t) const;
  void enter(int state);

  std::shared_ptr<const AnimatorData> data_;
  std::map<std::string, AnimatorParam, std::less<>> params_;
  int state_ = -1;
  float stateTime_ = 0.0f;
  bool animationEnded_ = false;
  StateListener listener_;
};

}  // namespace engine
