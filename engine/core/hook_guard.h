// Runs a component's hook so that whatever it throws is logged with the
// component, the hook and the object, and one fault cannot stop the game.
#pragma once

#include <exception>

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {

template <class F> void guardHook(Component& c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::error(c.typeName() + "." + hook + " on '" + c.object().name() + "' failed: " + e.what());
  }
}

}  // namespace engine
