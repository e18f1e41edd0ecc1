/*
 * Turns Bullet's contact points into onCollisionEnter3D calls. findStarts() boils the manifolds
 * down to a sorted list of collider pairs, queues an event for each pair that is not in touching_,
 * and then makes that list the new touching_. dispatch() delivers the queue to both sides.
 * forget() and forgetHomeless() take pairs out of touching_, so such a pair counts as new when it
 * touches again.
 */
#include "engine/physics/contacts3d.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/physics/bullet_bridge.h"

namespace engine {

using namespace bullet_bridge;

void Contacts3D::findStarts(btCollisionDispatcher& dispatcher) {
  found_.clear();
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      // A positive distance is a gap. Bullet keeps points for shapes that are close but apart;
      // gaps up to 0.01 pass as touching.
      if (pt.getDistance() > 0.01f) continue;
      Collider3D* a = colliderAt(m->getBody0(), pt.m_index0);
      Collider3D* b = colliderAt(m->getBody1(), pt.m_index1);
      if (!a || !b || a == b) continue;
      // The address of the point is good only while the manifolds stay as they are, so it is used
      // up within this call.
      found_.push_back(Touch{PairKey{std::min(a, b), std::max(a, b)}, &pt});
    }
  }
  now_.clear();
  for (const Touch& t : found_) now_.push_back(t.key);
  std::sort(now_.begin(), now_.end());
  now_.erase(std::unique(now_.begin(), now_.end()), now_.end());
  told_.assign(now_.size(), 0);
  // A pair that did not touch after the last step starts now, at its first point.
  for (const Touch& t : found_) {
    size_t at = static_cast<size_t>(std::lower_bound(now_.begin(), now_.end(), t.key) - now_.begin());
    if (told_[at]) continue;
    told_[at] = 1;
    if (std::binary_search(touching_.begin(), touching_.end(), t.key)) continue;
    events_.push_back(Event{Handle<Collider3D>(const_cast<Collider3D*>(t.key.a)),
                            Handle<Collider3D>(const_cast<Collider3D*>(t.key.b)),
                            fromBt(t.point->getPositionWorldOnB())});
  }
  touching_.swap(now_);
}

void Contacts3D::tell(Object& target, const Contact3D& c) {
  const auto& comps = target.components();
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* comp = comps[i].get();
    if (!comp->isActiveAndEnabled()) continue;
    if (Engine* e = target.engine()) e->guard(*comp, "onCollisionEnter3D", [&] { comp->onCollisionEnter3D(c); });
    else comp->onCollisionEnter3D(c);
  }
}

void Contacts3D::tellSide(Collider3D& own, Collider3D& other, Vec3 point) {
  Contact3D c;
  c.collider = &other;
  c.object = &other.object();
  c.point = point;
  Body3D* body = own.attachedBody();
  // Held by handle, because the hooks called first may destroy the body's object.
  Handle<Object> bodyObject(body && &body->object() != &own.object() ? &body->object() : nullptr);
  tell(own.object(), c);
  if (Object* bo = bodyObject.get()) tell(*bo, c);
}

void Contacts3D::dispatch() {
  if (dispatching_) return;
  dispatching_ = true;
  for (size_t i = 0; i < events_.size(); ++i) {
    Event e = events_[i];
    Collider3D* a = e.a.get();
    Collider3D* b = e.b.get();
    if (!a || !b) continue;
    tellSide(*a, *b, e.point);
    // The first side's hooks may have destroyed either collider, so both are looked up again.
    a = e.a.get();
    b = e.b.get();
    if (a && b) tellSide(*b, *a, e.point);
  }
  events_.clear();
  dispatching_ = false;
}

void Contacts3D::forget(const Collider3D& c) {
  std::erase_if(touching_, [&](const PairKey& k) { return k.a == &c || k.b == &c; });
}

void Contacts3D::forgetHomeless() {
  // Reads through the raw pointers in touching_, so the colliders there must still be alive.
  auto homeless = [](const Collider3D* c) { return c->attachedBody() == nullptr && !c->inWorld(); };
  std::erase_if(touching_, [&](const PairKey& k) { return homeless(k.a) || homeless(k.b); });
}

}  // namespace engine
