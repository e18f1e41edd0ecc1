/*
 * Registers the crawler's button relay as "Touch1", with the bindings that Touch1::describe adds.
 */
#include "heroes/crawler/Touch1.h"

namespace {
engine::Registration<Touch1> registration("Touch1", [](auto& t) { Touch1::describe(t); });
}  // namespace
