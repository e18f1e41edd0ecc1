/*
 * Registers the climber's button relay as "Touch2", with the bindings that Touch2::describe adds.
 */
#include "heroes/climber/Touch2.h"

namespace {
engine::Registration<Touch2> registration("Touch2", [](auto& t) { Touch2::describe(t); });
}  // namespace
