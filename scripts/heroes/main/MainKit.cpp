/*
 * Instantiates the main kit's level manager here and registers it with the engine.
 */
#include "heroes/main/MainKit.h"

#include "flow/LevelManagerImpl.h"
#include "heroes/main/Controls.h"

template class LevelManagerOf<MainKit>;

namespace {
engine::Registration<LevelManager> registration = registerLevelManager<MainKit>();
}  // namespace
