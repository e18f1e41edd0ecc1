// The contacts of the 3D world (internal to the physics module): collision
// starts are found by comparing the touching pairs after each step with those
// of the step before, and are delivered after the step through handles.
#pragma once

#include <vector>

#include "engine/core/handle.h"
#include "engine/physics/collider3d.h"
#include "engine/physics/physics_shared.h"

class btCollisionDispatcher;
class btManifoldPoint;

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
  struct Event {
    Handle<Collider3D> a, b;
    Vec3 point;
  };
  static void tell(Object& target, const Contact3D& c);
  static void tellSide(Collider3D& own, Collider3D& other, Vec3 point);

  struct Touch {
    PairKey key;
    const btManifoldPoint* point;
  };
  // The lists are kept from step to step so that a step allocates nothing
  // once they have grown to the scene's size.
  std::vector<PairKey> touching_;  // after the last step, sorted
  std::vector<PairKey> now_;       // this step's, sorted (then swapped in)
  std::vector<Touch> found_;       // this step's touches in the dispatcher's order, repeats included
  std::vector<char> told_;         // by place in now_: a start already recorded this step
  std::vector<Event> events_;
  bool dispatching_ = false;
};

}  // namespace engine
