/*
 * Hands both static screen names to engine::PerEngine during static initialisation, through a
 * friend struct that can reach them.
 */
#include "progress/GameScreenStatus.h"

#include "engine/core/per_engine.h"

struct GameScreenStatusReset {
  GameScreenStatusReset() {
    engine::PerEngine current(GameScreenStatus::current_);
    engine::PerEngine previous(GameScreenStatus::previous_);
  }
};

namespace {
const GameScreenStatusReset kScreensReset;
}  // namespace
