/*
 * Collects reset callbacks in a function-local list, built on first use so that registrations
 * during static initialisation find it ready.
 */
#include "engine/core/per_engine.h"

#include <vector>

namespace engine {
namespace {

std::vector<std::function<void()>>& resets() {
  static std::vector<std::function<void()>> r;
  return r;
}

}  // namespace

void PerEngineStatics::add(std::function<void()> reset) { resets().push_back(std::move(reset)); }

void PerEngineStatics::resetAll() {
  for (auto& r : resets()) r();
}

}  // namespace engine
