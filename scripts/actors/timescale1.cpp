/*
 * Sets the engine-wide time scale once, as the component is created.
 */
#include "actors/timescale1.h"

#include "engine/core/engine.h"

namespace {
engine::Registration<timescale1> registration("timescale1", [](auto&) {});
}  // namespace

void timescale1::onCreate() { engine().setTimeScale(normalTimeScale); }
