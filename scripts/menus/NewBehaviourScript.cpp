/*
 * Registers the empty component by name, with no fields or operations.
 */
#include "menus/NewBehaviourScript.h"

#include "engine/core/registry.h"

namespace {
engine::Registration<NewBehaviourScript> registration("NewBehaviourScript", [](auto&) {});
}  // namespace
