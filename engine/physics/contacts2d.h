// The contacts of the 2D world (internal to the physics module): which pairs
// of colliders touch, and the hooks that tell their objects.
//
// Box2D calls back while its world is locked, so nothing of the game runs
// inside a step: contact starts and ends are recorded and delivered after the
// step. Events hold handles, so a collider destroyed before delivery is
// skipped. While a collider is rebuilt its contacts' ends wait for the next
// step, which tells whether the new shape still touches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <unordered_map>
#include <vector>

#include <box2d/box2d.h>

#include "engine/core/handle.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/collision_matrix.h"
#include "engine/physics/physics_shared.h"

namespace engine {

// Hands the nodes of a map back to itself: a map whose entries come and go
// every step (pairs of colliders starting and ending contact) reuses the
// nodes of the entries that went instead of asking the heap each time.
class NodePool {
public:
  NodePool() = default;
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;
  ~NodePool() {
    for (void* p : free_) ::operator delete(p);
  }
  void* take(size_t bytes) {
    if (bytes == size_ && !free_.empty()) {
      void* p = free_.back();
      free_.pop_back();
      return p;
    }
    return ::operator new(bytes);
  }
  void give(void* p, size_t bytes) {
    if (size_ == 0) size_ = bytes;
    if (bytes == size_) free_.push_back(p);
    else ::operator delete(p);
  }

private:
  size_t size_ = 0;  // the one size kept: the map's node
  std::vector<void*> free_;
};

template <class T>
struct PoolAllocator {
  using value_type = T;
  NodePool* pool;
  explicit PoolAllocator(NodePool* p) : pool(p) {}
  template <class U>
  PoolAllocator(const PoolAllocator<U>& o) : pool(o.pool) {}
  T* allocate(size_t n) {
    // Single nodes come from the pool; bucket arrays from the heap.
    return static_cast<T*>(n == 1 ? pool->take(sizeof(T)) : ::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) {
    if (n == 1) pool->give(p, sizeof(T));
    else ::operator delete(p);
  }
  template <class U>
  bool operator==(const PoolAllocator<U>& o) const {
    return pool == o.pool;
  }
};

class Contacts2D : public b2ContactListener, public b2ContactFilter {
public:
  explicit Contacts2D(const CollisionMatrix& matrix)
      : matrix_(matrix), pairs_(0, PairHash{}, std::equal_to<PairKey>{}, PairAllocator(&pairNodes_)) {}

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

  using PairAllocator = PoolAllocator<std::pair<const PairKey, Pair>>;
  const CollisionMatrix& matrix_;
  NodePool pairNodes_;  // before pairs_, which gives its nodes back to it
  std::unordered_map<PairKey, Pair, PairHash, std::equal_to<PairKey>, PairAllocator> pairs_;
  int triggerPairs_ = 0;  // pairs in pairs_ marked as triggers: no stays to look for without one
  std::vector<PairKey> pendingExitPairs_;
  std::vector<Event> events_;
  bool dispatching_ = false;
  int rebuilding_ = 0;
  uint64_t stepIndex_ = 0;
};

}  // namespace engine
