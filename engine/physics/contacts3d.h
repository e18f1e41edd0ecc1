// The contacts of the 3D world (internal to the physics module): collision
// starts are found by comparing the touching pairs after each step with those
// of the step before, and are delivered after the step through handles.
#pragma once

#include <unordered_set>
#include <vector>

#include "engine/core/handle.h"
#include "engine/physics/collider3d.h"
#include "engine/physics/physics_shared.h"

class btCollisionDispatcher;

namespace engine {

class Contacts3D {
public:
  // After the world step: records the pairs that started touching.
  void findStarts(btCollisionDispatcher& dispatcher);
  // Tells both sides of every start found.
  void dispatch();
  // A collider leaving the world: its pairs end quietly.
  void forget(const Collider3D& c);
  // Pairs with a collider left without a home (its body went) end quietly.
  void forgetHomeless();

private:
  using PairKey = physics_detail::ColliderPair<Collider3D>;
  using PairHash = physics_detail::ColliderPairHash<Collider3D>;
  struct Event {
    Handle<Collider3D> a, b;
    Vec3 point;
  };
  static void tell(Object& target, const Contact3D& c);
  static void tellSide(Collider3D& own, Collider3D& other, Vec3 point);

  std::unordered_set<PairKey, PairHash> touching_;
  std::vector<Event> events_;
  bool dispatching_ = false;
};

}  // namespace engine
