// Bookkeeping the 2D and 3D physics worlds share (internal to the physics
// module): the version of a transform chain that tells when an object moved,
// the nearest body above an object, the key of a touching pair of colliders,
// the work lists of things to build and the lists whose members know their
// own index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace engine::physics_detail {

// Sum of the transform versions from `o` up to (not including) `stop`:
// it changes whenever any of those transforms changes.
inline uint64_t chainVersion(const Object& o, const Object* stop = nullptr) {
  uint64_t s = 0;
  for (const Object* p = &o; p && p != stop; p = p->parent()) s += p->transform().version();
  return s;
}

// The nearest switched-on body at or above `o`.
template <class Body>
Body* nearestBody(const Object& o) {
  for (const Object* p = &o; p; p = p->parent())
    for (auto& c : p->components())
      if (auto* b = dynamic_cast<Body*>(c.get()); b && b->nativeBody() && !b->destroyRequested()) return b;
  return nullptr;
}

// Calls `f` with every component of type T at or below `o` that
// getComponentsInChildren would list, in the same order, without making the list.
template <class T, class F>
void forEachInChildren(const Object& o, F&& f) {
  if (!o.activeInHierarchy()) return;
  for (auto& c : o.components())
    if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested()) f(*t);
  for (auto& ch : o.children()) forEachInChildren<T>(*ch, f);
}

// A pair of colliders, the lower address first.
template <class Collider>
struct ColliderPair {
  const Collider* a;
  const Collider* b;
  bool operator==(const ColliderPair&) const = default;
  bool operator<(const ColliderPair& o) const {
    std::less<const Collider*> less;
    return a != o.a ? less(a, o.a) : less(b, o.b);
  }
};
template <class Collider>
struct ColliderPairHash {
  size_t operator()(const ColliderPair<Collider>& k) const {
    auto x = reinterpret_cast<uintptr_t>(k.a), y = reinterpret_cast<uintptr_t>(k.b);
    return std::hash<uintptr_t>()(x * 0x9E3779B97F4A7C15ull ^ y);
  }
};

// Work lists of components waiting to be built: each waits once (its `queued`
// flag), and one destroyed before its turn is skipped (the list holds handles).
// True when `item` was not waiting yet.
template <class T>
bool enqueue(std::vector<Handle<T>>& list, T& item, bool T::*queued) {
  if (item.*queued) return false;
  item.*queued = true;
  list.emplace_back(&item);
  return true;
}
// Builds every member still waiting and empties the list. Building can queue
// more, so it goes by index.
template <class T, class Build>
void drain(std::vector<Handle<T>>& list, bool T::*queued, Build build) {
  for (size_t i = 0; i < list.size(); ++i) {
    T* item = list[i].get();
    if (!item || !(item->*queued)) continue;
    item->*queued = false;
    build(*item);
  }
  list.clear();
}

// Lists in no particular order whose members keep their index in `slot`
// (SIZE_MAX when not listed), so that taking one out is a swap with the last.
template <class T>
void slotPush(std::vector<T*>& list, T& item, size_t T::*slot) {
  item.*slot = list.size();
  list.push_back(&item);
}
template <class T>
void slotErase(std::vector<T*>& list, T& item, size_t T::*slot) {
  size_t i = item.*slot;
  if (i < list.size() && list[i] == &item) {
    list[i] = list.back();
    list[i]->*slot = i;
    list.pop_back();
  }
  item.*slot = SIZE_MAX;
}

}  // namespace engine::physics_detail
