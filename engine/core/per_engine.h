// The game's class statics that hold for one run of the engine (a hero's run
// factor, a singleton's instance, a coin counter). Each joins one list beside
// its definition, with the value it starts from:
//     float Controls::move = 1;
//     const engine::PerEngine kMoveReset(Controls::move);
// Every engine that starts while no other is alive puts them all back, and
// so does the last one to end, so one run (or one test) never leaks into the
// next and nothing points into objects that are gone.
#pragma once

#include <functional>
#include <utility>

namespace engine {

class PerEngineStatics {
public:
  static void add(std::function<void()> reset);
  static void resetAll();
};

template <class T> class PerEngine {
public:
  // Puts back the value `value` holds now (its definition's value when this
  // registration follows the definition in the same file).
  explicit PerEngine(T& value) : PerEngine(value, T(value)) {}
  PerEngine(T& value, T initial) {
    PerEngineStatics::add([&value, initial = std::move(initial)] { value = initial; });
  }
};

}  // namespace engine
