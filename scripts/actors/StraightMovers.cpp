/*
 * Registers the three movers by name, each with its speed as the one content field; the movement
 * itself is wholly in the header's template.
 */
#include "actors/StraightMovers.h"

#include "engine/core/registry.h"

namespace {

template <class Mover>
struct MoverRegistration {
  engine::Registration<Mover> reg;
  explicit MoverRegistration(const char* name) : reg(name, [](auto& t) { t.field("speed", &Mover::speed); }) {}
};

MoverRegistration<StraightMove> straightMove(StraightMoveTraits::name);
MoverRegistration<EnmmyMoveLeft> enmmyMoveLeft(EnmmyMoveLeftTraits::name);
MoverRegistration<EnmmyMoveRight> enmmyMoveRight(EnmmyMoveRightTraits::name);

}  // namespace
