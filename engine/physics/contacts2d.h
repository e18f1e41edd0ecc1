// The contacts of the 2D world (internal to the physics module): which pairs
// of colliders touch, and the hooks that tell their objects.
//
// Box2D calls back while its world is locked, so nothing of the game runs
// inside a step: contact starts and ends are recorded and delivered after the
// step. Events hold handles, so a collider destroyed before delivery is
// skipped. While a collider is rebuilt its contacts' ends wait for the next
// step, which tells whether the new shape still touches.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <box2d/box2d.h>

#include "engine/core/handle.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/collision_matrix.h"
#include "engine/physics/physics_shared.h"

namespace engine {

class Contacts2D : public b2ContactListener, public b2ContactFilter {
public:
  explicit Contacts2D(const CollisionMatrix& matrix) : matrix_(matrix) {}

  // Brackets the rebuild of a collider's fixtures.
  void beginRebuild() { ++rebuilding_; }
  void endRebuild() { --rebuilding_; }

  // Before the world step.
  void stepBegins() { ++stepIndex_; }
  // After the world step: settles the contacts of rebuilt colliders, adds the
  // stays of triggers and tells everyone.
  void stepEnded();

  // Box2D's callbacks, inside the locked world: they only record.
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override;
  void BeginContact(b2Contact* c) override;
  void EndContact(b2Contact* c) override;

private:
  using PairKey = physics_detail::ColliderPair<Collider2D>;
  using PairHash = physics_detail::ColliderPairHash<Collider2D>;

  struct Pair {
    int count = 0;
    bool trigger = false;
    bool pendingExit = false;  // the contact ended while a collider was rebuilt; it may come back
    uint64_t enteredStep = 0;
    Handle<Collider2D> a, b;
    Handle<Object> hostA, hostB;  // each side's body object when it is not the collider's own
  };

  enum class Kind { Enter, Stay, Exit };
  struct Event {
    Kind kind;
    bool trigger;
    Handle<Collider2D> a, b;
    Vec2 point, normal;  // normal points from a to b
    Handle<Object> hostA, hostB;
  };

  void settleRebuiltPairs();
  void queueStays();
  void dispatch();
  static void tell(Object& target, Kind kind, bool trigger, const Contact2D& c);
  static void tellSide(Collider2D& own, Collider2D& other, const Event& e, Vec2 normal, const Handle<Object>& host);

  const CollisionMatrix& matrix_;
  std::unordered_map<PairKey, Pair, PairHash> pairs_;
  std::vector<PairKey> pendingExitPairs_;
  std::vector<Event> events_;
  bool dispatching_ = false;
  int rebuilding_ = 0;
  uint64_t stepIndex_ = 0;
};

}  // namespace engine
