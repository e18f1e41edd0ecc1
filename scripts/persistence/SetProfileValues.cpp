/*
 * Creation publishes the component through a shared handle, and start runs a routine that ends
 * after one wait without changing any state.
 */
#include "persistence/SetProfileValues.h"

#include "engine/core/per_engine.h"
#include "engine/core/registry.h"

namespace Orlu::Data {

engine::Handle<SetProfileValues> SetProfileValues::instance;
const engine::PerEngine kSetProfileValuesInstanceReset(SetProfileValues::instance);

namespace {
engine::Registration<SetProfileValues> registration("SetProfileValues", [](auto& t) {
  t.op("SetValues", &SetProfileValues::SetValues);
});
}  // namespace

// Assigned without a check, so the handle refers to the component created last.
void SetProfileValues::onCreate() { instance = this; }

void SetProfileValues::onStart() { startRoutine(settle(), "settle"); }

void SetProfileValues::SetValues() {}

engine::Routine SetProfileValues::settle() { co_await engine::wait(0.25); }

}  // namespace Orlu::Data
