#include "engine/physics/contacts2d.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/physics/box2d_bridge.h"

namespace engine {

using namespace box2d_bridge;

namespace {

// The object of the body a collider belongs to, when that is another object.
Object* hostObject(const Collider2D* c) {
  Body2D* b = c->attachedBody();
  return b && &b->object() != &c->object() ? &b->object() : nullptr;
}

}  // namespace

bool Contacts2D::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
  Collider2D* a = colliderOf(fa);
  Collider2D* b = colliderOf(fb);
  if (!a || !b) return true;
  return matrix_.collides(a->object().layer(), b->object().layer());
}

void Contacts2D::BeginContact(b2Contact* c) {
  Collider2D* ca = colliderOf(c->GetFixtureA());
  Collider2D* cb = colliderOf(c->GetFixtureB());
  if (!ca || !cb || ca == cb) return;
  bool swap = ca > cb;
  PairKey key{swap ? cb : ca, swap ? ca : cb};
  Pair& p = pairs_[key];
  if (p.count == 0 && !p.pendingExit) {
    p.a.reset(const_cast<Collider2D*>(key.a));
    p.b.reset(const_cast<Collider2D*>(key.b));
  }
  if (++p.count != 1) return;
  if (p.pendingExit && p.a.get() == key.a && p.b.get() == key.b) {
    p.pendingExit = false;  // the same contact again after a rebuild: nothing to tell
    return;
  }
  p.pendingExit = false;
  p.a.reset(const_cast<Collider2D*>(key.a));
  p.b.reset(const_cast<Collider2D*>(key.b));
  if (p.trigger) --triggerPairs_;
  p.trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
  if (p.trigger) ++triggerPairs_;
  p.enteredStep = stepIndex_;
  p.hostA.reset(hostObject(key.a));
  p.hostB.reset(hostObject(key.b));
  Event e{Kind::Enter, p.trigger, p.a, p.b, {}, {}, p.hostA, p.hostB};
  if (!p.trigger) {
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    int n = c->GetManifold()->pointCount;
    if (n > 0) {
      b2Vec2 pt = wm.points[0];
      if (n > 1) pt = 0.5f * (wm.points[0] + wm.points[1]);
      e.point = fromB2(pt);
    }
    e.normal = swap ? -fromB2(wm.normal) : fromB2(wm.normal);
  } else {
    // A trigger has no contact points: take the middle of the overlap of the bounds.
    const b2AABB& a = c->GetFixtureA()->GetAABB(c->GetChildIndexA());
    const b2AABB& b = c->GetFixtureB()->GetAABB(c->GetChildIndexB());
    b2Vec2 lo = b2Max(a.lowerBound, b.lowerBound), hi = b2Min(a.upperBound, b.upperBound);
    e.point = fromB2(0.5f * (lo + hi));
  }
  events_.push_back(std::move(e));
}

void Contacts2D::EndContact(b2Contact* c) {
  Collider2D* ca = colliderOf(c->GetFixtureA());
  Collider2D* cb = colliderOf(c->GetFixtureB());
  if (!ca || !cb || ca == cb) return;
  PairKey key{std::min(ca, cb), std::max(ca, cb)};
  auto it = pairs_.find(key);
  if (it == pairs_.end() || it->second.count <= 0) return;
  Pair& p = it->second;
  if (--p.count > 0) return;
  if (rebuilding_ > 0) {
    p.pendingExit = true;
    pendingExitPairs_.push_back(key);
    return;
  }
  // The body objects heard the start, so they hear the end, even if the
  // collider is leaving its body right now.
  events_.push_back(
      Event{Kind::Exit, p.trigger, std::move(p.a), std::move(p.b), {}, {}, std::move(p.hostA), std::move(p.hostB)});
  if (p.trigger) --triggerPairs_;
  pairs_.erase(it);
}

void Contacts2D::tell(Object& target, Kind kind, bool trigger, const Contact2D& c) {
  const auto& comps = target.components();
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* comp = comps[i].get();
    // Bodies, colliders and most behaviours have no contact hooks to call.
    if (!(comp->hookMask() & kHookContacts2D)) continue;
    if (!comp->enabled() || comp->destroyRequested()) continue;
    if (kind != Kind::Exit && !comp->isActiveAndEnabled()) continue;
    Engine* e = target.engine();
    auto call = [&] {
      if (trigger) {
        if (kind == Kind::Enter) comp->onTriggerEnter2D(c);
        else if (kind == Kind::Stay) comp->onTriggerStay2D(c);
        else comp->onTriggerExit2D(c);
      } else {
        if (kind == Kind::Enter) comp->onCollisionEnter2D(c);
        else if (kind == Kind::Exit) comp->onCollisionExit2D(c);
      }
    };
    const char* name = trigger ? (kind == Kind::Enter ? "onTriggerEnter2D" : kind == Kind::Stay ? "onTriggerStay2D" : "onTriggerExit2D")
                               : (kind == Kind::Enter ? "onCollisionEnter2D" : "onCollisionExit2D");
    if (e) e->guard(*comp, name, call);
    else call();
  }
}

void Contacts2D::tellSide(Collider2D& own, Collider2D& other, const Event& e, Vec2 normal, const Handle<Object>& host) {
  Contact2D c;
  c.collider = &other;
  c.object = &other.object();
  c.ownCollider = &own;
  c.point = e.point;
  c.normal = normal;
  tell(own.object(), e.kind, e.trigger, c);
  if (Object* bo = host.get(); bo && bo != &own.object()) tell(*bo, e.kind, e.trigger, c);
}

void Contacts2D::dispatch() {
  if (dispatching_) return;  // hooks that end contacts add to the queue being delivered
  dispatching_ = true;
  for (size_t i = 0; i < events_.size(); ++i) {
    // Taken out rather than copied: hooks may add to the queue, and nothing reads the slot again.
    Event e = std::move(events_[i]);
    Collider2D* a = e.a.get();
    Collider2D* b = e.b.get();
    if (!a || !b) continue;
    if (e.kind == Kind::Stay) {
      auto it = pairs_.find(PairKey{std::min(a, b), std::max(a, b)});
      if (it == pairs_.end() || it->second.count <= 0) continue;  // left earlier in this delivery
    }
    // The normal each side hears points away from the other collider.
    tellSide(*a, *b, e, -e.normal, e.hostA);
    a = e.a.get();
    b = e.b.get();
    if (a && b) tellSide(*b, *a, e, e.normal, e.hostB);
  }
  events_.clear();
  dispatching_ = false;
}

void Contacts2D::settleRebuiltPairs() {
  for (const PairKey& k : pendingExitPairs_) {
    auto it = pairs_.find(k);
    if (it == pairs_.end() || !it->second.pendingExit || it->second.count > 0) continue;
    Pair& p = it->second;
    events_.push_back(
        Event{Kind::Exit, p.trigger, std::move(p.a), std::move(p.b), {}, {}, std::move(p.hostA), std::move(p.hostB)});
    if (p.trigger) --triggerPairs_;
    pairs_.erase(it);
  }
  pendingExitPairs_.clear();
}

void Contacts2D::queueStays() {
  if (triggerPairs_ == 0) return;
  for (auto& [k, p] : pairs_)
    if (p.trigger && p.count > 0 && p.enteredStep != stepIndex_ && p.a && p.b)
      events_.push_back(Event{Kind::Stay, true, p.a, p.b, {}, {}, p.hostA, p.hostB});
}

void Contacts2D::stepEnded() {
  settleRebuiltPairs();
  queueStays();
  dispatch();
}

}  // namespace engine
