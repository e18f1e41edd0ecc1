// Animator files. Whatever is accepted runs its state machine for a while with
// every parameter it declares stirred, so a transition or a state the parser
// let through that the machine cannot take shows up here.
#include <cstdlib>

#include "engine/anim/animator.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::quietLog();
  auto r = engine::parseAnimator(fuzzing::asText(data, size), "animators/fuzz.json");
  if (!r) {
    if (r.error.rfind("animators/fuzz.json: ", 0) != 0) std::abort();
    return 0;
  }
  const engine::AnimatorData& d = *r.data;
  for (const auto& t : d.transitions)
    if (t.to < 0 || t.to >= static_cast<int>(d.states.size()) || t.from >= static_cast<int>(d.states.size()))
      std::abort();
  engine::Animator a(r.data);
  for (int step = 0; step < 8; ++step) {
    for (const auto& [name, p] : d.parameters) {
      switch (p.type) {
        case engine::AnimatorParamType::Bool: a.setBool(name, step % 2 == 0); break;
        case engine::AnimatorParamType::Float: a.setFloat(name, static_cast<float>(step) - 3.5f); break;
        case engine::AnimatorParamType::Int: a.setInteger(name, step - 4); break;
        case engine::AnimatorParamType::Trigger: a.setTrigger(name); break;
      }
    }
    if (step % 3 == 2) a.notifyAnimationEnded();
    a.update(0.25f);
    if (a.hasStates() && !a.currentState()) std::abort();
  }
  return 0;
}
