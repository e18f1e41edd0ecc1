// The animator component ("Animator" in content): named parameters for game
// code and, when its "controller" asset has states, a state machine that
// plays each state's animation on the SkeletonAnimation of the same object.
#pragma once

#include <string>

#include "engine/anim/animation_state.h"
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace engine {

class AnimatorComponent : public Component {
public:
  Asset<AnimatorData> controller;  // content/animators/<name>.json; optional

  Animator& animator();
  void setBool(const std::string& name, bool value) { animator().setBool(name, value); }
  void setFloat(const std::string& name, float value) { animator().setFloat(name, value); }
  void setInteger(const std::string& name, int value) { animator().setInteger(name, value); }
  bool getBool(const std::string& name) { return animator().getBool(name); }
  float getFloat(const std::string& name) { return animator().getFloat(name); }
  int getInteger(const std::string& name) { return animator().getInteger(name); }
  // Also a handler operation ("SetTrigger") for button bindings.
  void setTrigger(const std::string& name) { animator().setTrigger(name); }

  void onCreate() override;
  void onUpdate() override;

private:
  void ensureReady();
  void play(const AnimatorStateData& state);

  Animator animator_;
  EntryId playing_ = 0;
  bool ready_ = false;
};

}  // namespace engine
