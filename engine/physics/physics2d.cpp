// The 2D physics world: keeps Box2D bodies and fixtures in step with the
// scene objects and turns Box2D's contact callbacks into component hooks.
//
// Box2D calls back while its world is locked, so nothing of the game runs
// inside a step: contact starts and ends are queued and delivered after the
// step (and after any change between steps that ended contacts). Events hold
// handles, so a collider destroyed before delivery is skipped.
#include "engine/physics/physics2d.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <unordered_map>

#include <box2d/box2d.h>

#include "engine/content/scene_builder.h"
#include "engine/core/log.h"
#include "engine/physics/physics_shared.h"

namespace engine {

// ---- helpers -------------------------------------------------------------------

namespace {

inline b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 fromB2(b2Vec2 v) { return {v.x, v.y}; }
inline b2BodyType toB2(BodyType2D t) {
  switch (t) {
    case BodyType2D::Dynamic: return b2_dynamicBody;
    case BodyType2D::Kinematic: return b2_kinematicBody;
    case BodyType2D::Static: return b2_staticBody;
  }
  return b2_dynamicBody;
}

// The angle about z in radians of a world rotation.
float angleOf(Quat q) {
  // A turn by t about z alone is the quaternion (0, 0, sin(t/2), cos(t/2)), so twice atan2(z, w)
  // gives t back: z = w = 0.7071 gives 2 * 0.7854 = 1.5708, a quarter turn. A rotation that is
  // also tilted about x or y takes its z from the Euler angles instead.
  if (std::fabs(q.x) < 1e-6f && std::fabs(q.y) < 1e-6f) return 2.0f * std::atan2(q.z, q.w);
  return q.eulerAngles().z * kDegToRad;
}

Collider2D* colliderOf(const b2Fixture* f) {
  // ShapeSink::add() stored the collider's address in the fixture's user data. A fixture made
  // without one gives null, which callers have to test for.
  return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

using namespace physics_detail;
using PairKey = ColliderPair<Collider2D>;
using PairHash = ColliderPairHash<Collider2D>;

}  // namespace

// ---- collider shapes -------------------------------------------------------------

// Turns shapes given in the collider object's local frame (offset applied by
// the collider) into fixtures on the host body.
struct Collider2D::ShapeSink {
  Collider2D& c;
  b2Body& host;
  // local point -> host frame: o + x * ex + y * ey
  b2Vec2 o, ex, ey;
  float scale = 1;  // for radii

  // `frame` is where the host's object stands: the host body may not have
  // caught up yet with a move made by code since the last step.
  ShapeSink(Collider2D& col, b2Body& h, const Object& frame) : c(col), host(h) {
    // Sends the collider's local origin and its two unit axes through world space into the host's
    // frame (b2MulT applies the inverse of hx). The mapping is affine, so these three results are
    // enough for point() to place any other local point, with offset, rotation and scale included.
    const Transform& t = c.object().transform();
    b2Transform hx(toB2(frame.transform().position().xy()), b2Rot(angleOf(frame.transform().rotation())));
    auto map = [&](Vec2 p) { return b2MulT(hx, toB2(t.transformPoint(Vec3(p)).xy())); };
    o = map({0, 0});
    ex = map({1, 0}) - o;
    ey = map({0, 1}) - o;
    // A circle must stay round, so it takes the larger of the two axis scales: a collider scaled
    // by (2, 3) gets circles 3 times their radius.
    scale = std::max(ex.Length(), ey.Length());
  }
  b2Vec2 point(Vec2 p) const { return o + p.x * ex + p.y * ey; }
  float radius(float r) const { return r * scale; }

  void add(const b2Shape& shape) {
    b2FixtureDef def;
    def.shape = &shape;
    def.friction = c.friction_;
    def.restitution = c.bounciness_;
    def.isSensor = c.isTrigger_;
    // Density 1 merely gives solid shapes mass in proportion to their area; applyMass() then
    // scales the total to the mass of the Body2D. Triggers weigh nothing, so a large one does not
    // shift the centre of mass.
    def.density = c.isTrigger_ ? 0.0f : 1.0f;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    // destroyFixtures() works from this list, so a fixture made for a collider must be entered in
    // it.
    c.fixtures_.push_back(host.CreateFixture(&def));
  }
  void circle(Vec2 center, float r) {
    // Written as a negation so that NaN is refused too.
    if (!(r > 0)) return;
    b2CircleShape s;
    s.m_p = point(center);
    s.m_radius = radius(r);
    add(s);
  }
  // A convex polygon of at most 8 points.
  void convex(const std::vector<Vec2>& pts, float rounding = 0) {
    // Points beyond b2_maxPolygonVertices are dropped, and a shape that fails one of the tests
    // below gets no fixture at all.
    b2Vec2 v[b2_maxPolygonVertices];
    int n = 0;
    for (Vec2 p : pts) {
      if (n == b2_maxPolygonVertices) break;
      v[n++] = point(p);
    }
    if (n < 3) return;
    // Refuse slivers that Box2D cannot hold.
    float area = 0;
    // The sum of cross products is twice the signed area, and the sign depends on the winding,
    // hence the fabs below. A rectangle of 0.001 by 0.0004 sums to 8e-7 and is refused.
    for (int i = 0; i < n; ++i) area += b2Cross(v[i], v[(i + 1) % n]);
    if (std::fabs(area) < 1e-6f) return;
    // Set() merges points that nearly coincide and asserts if fewer than three are left, so one
    // pair that is too close refuses the whole polygon.
    for (int i = 0; i < n; ++i)
      for (int k = i + 1; k < n; ++k)
        if (b2DistanceSquared(v[i], v[k]) < b2_linearSlop * b2_linearSlop) return;
    b2PolygonShape s;
    s.Set(v, n);
    // Polygons start with a small skin radius of Box2D's own; rounding can raise it but not go
    // below it.
    if (rounding > 0) s.m_radius = std::max(s.m_radius, radius(rounding));
    add(s);
  }
  void segment(Vec2 a, Vec2 b) {
    b2Vec2 pa = point(a), pb = point(b);
    // An edge this short has no usable direction, so it is left out; its neighbours in an
    // EdgeCollider2D are still made.
    if (b2DistanceSquared(pa, pb) < b2_linearSlop * b2_linearSlop) return;
    b2EdgeShape s;
    s.SetTwoSided(pa, pb);
    add(s);
  }
};

// ---- the world -----------------------------------------------------------------

struct Physics2DImpl : b2ContactListener, b2ContactFilter, b2DestructionListener {
  Physics2D& owner;
  b2World world{b2Vec2(0.0f, -9.81f)};
  // Raw pointers: a body has to leave through removeBody() before it is destroyed. The same holds
  // for colliders and removeCollider().
  std::vector<Body2D*> bodies;
  std::vector<Collider2D*> colliders;
  std::vector<Collider2D*> watched;  // colliders whose placement code can change apart from a body
  std::vector<Handle<Collider2D>> dirtyColliders;
  std::vector<Handle<WheelJoint2D>> pendingJoints;
  std::vector<Handle<WheelJoint2D>> joints;  // every joint in this world, made or waiting
  // Set when something joins one of the two queues, so that flush() can return at once when
  // nothing waits.
  bool anyDirty = false;

  struct Pair {
    // Number of fixture contacts now touching between the two colliders. A polygon cut into
    // triangles may touch a box with two of them: the count goes 0, 1, 2, and Enter is told at the
    // first step up and Exit when it is back at 0.
    int count = 0;
    bool trigger = false;
    bool pendingExit = false;  // the contact ended while a collider was rebuilt; it may come back
    // Compared with stepIndex by queueStays(), so that a pair does not hear Stay in the step in
    // which it heard Enter.
    uint64_t enteredStep = 0;
    Handle<Collider2D> a, b;
    Handle<Object> hostA, hostB;  // each side's body object when it is not the collider's own
  };
  std::unordered_map<PairKey, Pair, PairHash> pairs;
  // May name pairs that have come back since, or the same pair twice; settleRebuiltPairs() checks
  // each one again.
  std::vector<PairKey> pendingExitPairs;

  enum class Kind { Enter, Stay, Exit };
  struct Event {
    Kind kind;
    bool trigger;
    Handle<Collider2D> a, b;
    Vec2 point, normal;  // normal points from a to b
    // Copied from the pair, which noted them at Enter, so that the Exit reaches the same body
    // objects even after a collider has changed its body.
    Handle<Object> hostA, hostB;
  };

  // The object of the body a collider belongs to, when that is another object.
  static Object* hostObject(const Collider2D* c) {
    Body2D* b = c->attachedBody();
    // Null when the body sits on the collider's own object: tell() already reaches the components
    // there, and naming it again would call their hooks twice.
    return b && &b->object() != &c->object() ? &b->object() : nullptr;
  }
  std::vector<Event> events;
  bool dispatching = false;
  // Above 0 while build() takes old fixtures away; EndContact() then parks the end of a contact
  // instead of queueing an Exit.
  int rebuilding = 0;
  uint64_t stepIndex = 0;

  explicit Physics2DImpl(Physics2D& o) : owner(o) {
    // The world keeps these pointers, so the impl must stay at one address. Physics2D holds it
    // through a unique_ptr for as long as the world lives.
    world.SetContactListener(this);
    world.SetContactFilter(this);
    world.SetDestructionListener(this);
  }

  // -- Box2D callbacks (inside the locked world: record only)
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    // Stands in for Box2D's own test of category and mask bits. Box2D asks when a contact is about
    // to be made or has been flagged for filtering, not in each step, which is why
    // ignoreLayerCollision() has to call Refilter().
    Collider2D* a = colliderOf(fa);
    Collider2D* b = colliderOf(fb);
    if (!a || !b) return true;
    return owner.collisionMatrix().collides(a->object().layer(), b->object().layer());
  }

  void BeginContact(b2Contact* c) override {
    Collider2D* ca = colliderOf(c->GetFixtureA());
    Collider2D* cb = colliderOf(c->GetFixtureB());
    if (!ca || !cb || ca == cb) return;
    // The key is ordered by address, so that A meeting B and B meeting A find the same entry. When
    // swap is true, side a of the pair is Box2D's fixture B.
    bool swap = ca > cb;
    PairKey key{swap ? cb : ca, swap ? ca : cb};
    Pair& p = pairs[key];
    if (p.count == 0 && !p.pendingExit) {
      p.a.reset(const_cast<Collider2D*>(key.a));
      p.b.reset(const_cast<Collider2D*>(key.b));
    }
    // Further fixtures of a pair that already touches just raise the count.
    if (++p.count != 1) return;
    // If both handles still give the colliders in the key, the parked entry belongs to them, and
    // not to a destroyed collider whose address is in use again.
    if (p.pendingExit && p.a.get() == key.a && p.b.get() == key.b) {
      // The entry keeps its enteredStep and hosts, so a trigger pair goes on hearing Stay as if
      // nothing had happened.
      p.pendingExit = false;  // the same contact again after a rebuild: nothing to tell
      return;
    }
    p.pendingExit = false;
    p.a.reset(const_cast<Collider2D*>(key.a));
    p.b.reset(const_cast<Collider2D*>(key.b));
    p.trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
    p.enteredStep = stepIndex;
    // Noted now because the collider may have left its body by the time the contact ends.
    p.hostA.reset(hostObject(key.a));
    p.hostB.reset(hostObject(key.b));
    Event e{Kind::Enter, p.trigger, p.a, p.b, {}, {}, p.hostA, p.hostB};
    if (!p.trigger) {
      b2WorldManifold wm;
      c->GetWorldManifold(&wm);
      int n = c->GetManifold()->pointCount;
      // Two circles give one point; a box lying flat gives two, and the middle of them is
      // reported: (1, 0) and (3, 0) give (2, 0).
      if (n > 0) {
        b2Vec2 pt = wm.points[0];
        if (n > 1) pt = 0.5f * (wm.points[0] + wm.points[1]);
        e.point = fromB2(pt);
      }
      // Box2D's normal points from its fixture A to its fixture B. Event wants it from a to b, so
      // it is turned round when the key order swapped them.
      e.normal = swap ? -fromB2(wm.normal) : fromB2(wm.normal);
    } else {
      // A trigger has no contact points: take the middle of the overlap of the bounds.
      const b2AABB& a = c->GetFixtureA()->GetAABB(c->GetChildIndexA());
      const b2AABB& b = c->GetFixtureB()->GetAABB(c->GetChildIndexB());
      // The overlap runs from the larger lower bound to the smaller upper bound: x ranges 0 to 4
      // and 3 to 9 overlap from 3 to 4, which puts the point at 3.5.
      b2Vec2 lo = b2Max(a.lowerBound, b.lowerBound), hi = b2Min(a.upperBound, b.upperBound);
      e.point = fromB2(0.5f * (lo + hi));
    }
    events.push_back(std::move(e));
  }

  void EndContact(b2Contact* c) override {
    Collider2D* ca = colliderOf(c->GetFixtureA());
    Collider2D* cb = colliderOf(c->GetFixtureB());
    if (!ca || !cb || ca == cb) return;
    PairKey key{std::min(ca, cb), std::max(ca, cb)};
    auto it = pairs.find(key);
    // An end without a recorded start is ignored, so the count cannot fall below 0.
    if (it == pairs.end() || it->second.count <= 0) return;
    Pair& p = it->second;
    if (--p.count > 0) return;
    // The entry stays in the map with count 0 until settleRebuiltPairs() decides, after the next
    // world step, whether the contact really ended.
    if (rebuilding > 0) {
      p.pendingExit = true;
      pendingExitPairs.push_back(key);
      return;
    }
    // The body objects heard the start, so they hear the end, even if the
    // collider is leaving its body right now.
    events.push_back(Event{Kind::Exit, p.trigger, p.a, p.b, {}, {}, p.hostA, p.hostB});
    // Erased after the event has been built, as p refers into the entry. An Exit queued between
    // steps waits in events for the dispatch() of the next step.
    pairs.erase(it);
  }

  void SayGoodbye(b2Joint* j) override {
    auto* wj = reinterpret_cast<WheelJoint2D*>(j->GetUserData().pointer);
    if (!wj) return;
    // Box2D calls this for a joint that dies along with one of its bodies, not for DestroyJoint().
    // The pointer is about to dangle, so it is cleared; an active joint is queued to be made again
    // once it has two bodies.
    wj->joint_ = nullptr;
    if (wj->isActiveAndEnabled()) queueJoint(*wj);
  }
  void SayGoodbye(b2Fixture* f) override {
    // Fixtures go with their body only if a collider was not detached first.
    if (Collider2D* c = colliderOf(f)) {
      auto& fx = c->fixtures_;
      // The fixture is about to be freed, so it must leave the list before destroyFixtures() could
      // pass it to Box2D again.
      fx.erase(std::remove(fx.begin(), fx.end(), f), fx.end());
      if (fx.empty()) c->hostBody_ = nullptr;
    }
  }

  // Wakes the bodies near a body that was placed or moved without simulating
  // it (a static holder moved by code): Box2D updates contacts only for
  // awake bodies, and a resting hero must still notice a walker that reaches it.
  void wakeAround(b2Body& host) {
    struct Waker : b2QueryCallback {
      b2Body* self;
      bool ReportFixture(b2Fixture* f) override {
        b2Body* b = f->GetBody();
        // Static bodies do not simulate and disabled ones are out of the world, so neither is
        // woken. The return value true below tells Box2D to go on with the search.
        if (b != self && b->GetType() != b2_staticBody && b->IsEnabled()) b->SetAwake(true);
        return true;
      }
    } w;
    w.self = &host;
    for (b2Fixture* f = host.GetFixtureList(); f; f = f->GetNext())
      for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) world.QueryAABB(&w, f->GetAABB(i));
  }

  void queueJoint(WheelJoint2D& j) {
    if (enqueue(pendingJoints, j, &WheelJoint2D::queued_)) anyDirty = true;
  }

  void queueCollider(Collider2D& c) {
    if (enqueue(dirtyColliders, c, &Collider2D::queued_)) anyDirty = true;
  }

  // -- colliders
  void watch(Collider2D& c, bool on) {
    // watchSlot_ is SIZE_MAX while the collider is off the list, so asking twice for the same
    // state changes nothing.
    if (on && c.watchSlot_ == SIZE_MAX) slotPush(watched, c, &Collider2D::watchSlot_);
    else if (!on && c.watchSlot_ != SIZE_MAX) slotErase(watched, c, &Collider2D::watchSlot_);
  }

  void destroyFixtures(Collider2D& c) {
    b2Body* host = c.hostBody_;
    // DestroyFixture() calls EndContact() before it returns, for each contact that was touching.
    // Whether those ends are queued or parked depends on the rebuilding count at this moment.
    for (b2Fixture* f : c.fixtures_) host->DestroyFixture(f);
    c.fixtures_.clear();
    if (c.ownsHost_ && host) world.DestroyBody(host);
    else if (host) {
      // The body stays and has lost some shapes, so its set mass is spread over those that remain.
      if (Body2D* b = c.body_.get(); b && b->nativeBody() == host) applyMass(*b);
    }
    // Back to the state before build(), so a second call finds nothing to destroy.
    c.hostBody_ = nullptr;
    c.ownsHost_ = false;
    c.body_.reset();
    watch(c, false);
  }

  void applyMass(Body2D& b) {
    b2Body* body = b.body_;
    // Box2D gives static and kinematic bodies no mass; setBodyType() comes back here when a body
    // turns dynamic.
    if (!body || body->GetType() != b2_dynamicBody) return;
    body->SetFixedRotation(b.freezeRotation_);  // also resets the mass from the shapes
    b2MassData md;
    body->GetMassData(&md);
    // Box2D replaces a mass of 0 or less by 1, so a small positive floor is used instead.
    float m = std::max(b.mass_, 1e-4f);
    if (md.mass > 0) {
      // For a given shape the inertia grows in step with the mass, so both take the same factor:
      // shapes of mass 4 and inertia 2 on a body with mass_ 10 give k = 2.5 and inertia 5.
      float k = m / md.mass;
      md.I *= k;
    }
    md.mass = m;
    if (b.freezeRotation_) md.I = 0;
    body->SetMassData(&md);
  }

  // (Re)places a collider. Contacts that its old shape had and its new one
  // keeps stay quiet: their ends wait for the next step to see if they come back.
  void build(Collider2D& c) {
    ++rebuilding;
    destroyFixtures(c);
    --rebuilding;
    Object& o = c.object();
    // A switched-off collider ends here with its fixtures gone; its parked contacts do not come
    // back and are told as Exit after the next step.
    if (!c.isActiveAndEnabled() || !o.activeInHierarchy()) return;
    Body2D* body = nearestBody<Body2D>(o);
    b2Body* host = nullptr;
    if (body) {
      host = body->body_;
      c.body_.reset(body);
      c.ownsHost_ = false;
    } else {
      // With no body to join, the collider gets a static one of its own, placed at its object.
      // destroyFixtures() destroys it again because ownsHost_ is set.
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position = toB2(o.transform().position().xy());
      def.angle = angleOf(o.transform().rotation());
      host = world.CreateBody(&def);
      c.ownsHost_ = true;
    }
    c.hostBody_ = host;
    Collider2D::ShapeSink sink(c, *host, body ? body->object() : o);
    c.buildShapes(sink);
    // What syncTransforms() compares against later. Under a body, the version covers the way up to
    // the body's object, so that a move of the body itself does not count as a move of the
    // collider.
    c.placedVersion_ = body ? chainVersion(o, &body->object()) : chainVersion(o);
    c.placedScale_ = o.transform().lossyScale();
    // A collider on the body's own object travels with the body; the others can be moved by code
    // on their own.
    watch(c, !body || &body->object() != &o);
    if (body) {
      // Comes after the shapes, because adding a fixture with density makes Box2D recompute the
      // body's mass from them.
      applyMass(*body);
      if (body->simulated_) body->body_->SetAwake(true);
      if (host->GetType() != b2_dynamicBody) wakeAround(*host);
    } else {
      wakeAround(*host);
    }
  }

  void flush() {
    if (!anyDirty) return;
    // Cleared before draining, so that whatever is queued during the building can set it again.
    anyDirty = false;
    // Building can queue more (a body taking over colliders).
    drain(dirtyColliders, &Collider2D::queued_, [&](Collider2D& c) { build(c); });
    drain(pendingJoints, &WheelJoint2D::queued_, [&](WheelJoint2D& j) { makeJoint(j); });
  }

  void makeJoint(WheelJoint2D& j) {
    // A joint that lacks a body is simply left unmade here; addBody() queues it again when a body
    // arrives.
    if (j.joint_ || !j.isActiveAndEnabled()) return;
    Body2D* a = nearestBody<Body2D>(j.object());
    Body2D* b = j.connectedBody.get();
    if (!a || !b || !a->body_ || !b->body_ || a == b) return;
    b2WheelJointDef def;
    def.bodyA = a->body_;
    def.bodyB = b->body_;
    def.localAnchorA = toB2(j.anchor);
    // Takes the spot on b that lies under a's anchor right now, so the joint starts without a
    // pull.
    if (j.autoConfigureConnectedAnchor)
      def.localAnchorB = b->body_->GetLocalPoint(a->body_->GetWorldPoint(def.localAnchorA));
    else
      def.localAnchorB = toB2(j.connectedAnchor);
    // The axis is fixed in the frame of bodyA: 90 degrees gives (0, 1), so the wheel travels along
    // that body's own y.
    float ax = j.suspensionAngle * kDegToRad;
    def.localAxisA.Set(std::cos(ax), std::sin(ax));
    def.collideConnected = j.enableCollision;
    def.enableMotor = j.useMotor_;
    def.motorSpeed = j.motor_.motorSpeed * kDegToRad;
    def.maxMotorTorque = j.motor_.maxMotorTorque;
    // Converts frequency and damping ratio into spring constants from the two masses as they are
    // now: masses 1 and 1 act as 0.5, and 2 Hz gives 0.5 * (2 * pi * 2)^2, about 79.
    b2LinearStiffness(def.stiffness, def.damping, j.suspensionFrequency, j.suspensionDampingRatio, def.bodyA, def.bodyB);
    def.userData.pointer = reinterpret_cast<uintptr_t>(&j);
    j.joint_ = world.CreateJoint(&def);
  }

  // -- keeping bodies and objects in step
  void readPose(Body2D& b, b2Vec2& pos, float& angle) {
    const Transform& t = b.object().transform();
    pos = toB2(t.position().xy());
    angle = angleOf(t.rotation());
  }

  void syncTransforms() {
    // What is already queued is built first, so that the loops below compare against up-to-date
    // placements.
    flush();
    for (Body2D* b : bodies) {
      const Object& o = b->object();
      uint64_t v = chainVersion(o);
      // An unchanged version and parent mean that code has not moved the object since they were
      // noted. writeBack() notes them after its own writes, so the simulation's results are not
      // mistaken for moves by code.
      if (v == b->syncedVersion_ && o.parent() == b->syncedParent_) continue;
      b->syncedVersion_ = v;
      b->syncedParent_ = o.parent();
      b2Vec2 pos;
      float angle;
      readPose(*b, pos, angle);
      b2Body* body = b->body_;
      // The version also changes for things the body does not care about, such as z. Leaving an
      // unmoved body alone lets it go on sleeping.
      if (!(body->GetPosition() == pos) || body->GetAngle() != angle) {
        body->SetTransform(pos, angle);
        if (body->GetType() == b2_staticBody) wakeAround(*body);
        else body->SetAwake(true);
      }
      b->writtenAngle_ = angle;
      Vec3 scale = o.transform().lossyScale();
      // Scale is baked into the fixtures' points and radii, so a new scale means building the
      // colliders on this body again.
      if (!(scale == b->syncedScale_)) {
        b->syncedScale_ = scale;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
          if (Collider2D* c = colliderOf(f)) queueCollider(*c);
      }
    }
    for (Collider2D* c : watched) {
      const Object& o = c->object();
      Body2D* body = c->body_.get();
      uint64_t v = body ? chainVersion(o, &body->object()) : chainVersion(o);
      if (v == c->placedVersion_) continue;
      c->placedVersion_ = v;
      // A static collider on its own host can be moved as a whole and keeps its fixtures. Under a
      // body, or with another scale, the shape itself is different in the host's frame and has to
      // be rebuilt.
      if (!body && c->ownsHost_ && o.transform().lossyScale() == c->placedScale_) {
        c->hostBody_->SetTransform(toB2(o.transform().position().xy()), angleOf(o.transform().rotation()));
        wakeAround(*c->hostBody_);
      } else {
        queueCollider(*c);
      }
    }
    // Builds what the loops queued, so that the world step or query that follows sees it.
    flush();
  }

  // Writes a body's pose to its object (world pose for nested objects).
  static void writePose(Body2D& b) {
    b2Body* body = b.body_;
    Object& o = b.object();
    Transform& t = o.transform();
    const b2Vec2& p = body->GetPosition();
    float angle = body->GetAngle();
    if (!o.parent()) {
      // Without a parent local and world position agree, so the conversion is spared. z is kept,
      // and an unchanged position is not written, which would look like a move.
      Vec3 lp = t.localPosition();
      if (lp.x != p.x || lp.y != p.y) t.setLocalPosition({p.x, p.y, lp.z});
    } else {
      Vec3 wp = t.position();
      if (wp.x != p.x || wp.y != p.y) t.setPosition({p.x, p.y, wp.z});
    }
    // Compared with the last angle written, not with the object's rotation, because a quaternion
    // does not keep whole turns: 7 radians written out would be read back by angleOf() as about
    // -5.57.
    if (angle != b.writtenAngle_) {
      b.writtenAngle_ = angle;
      Quat q = t.rotation();
      if (std::fabs(q.x) < 1e-6f && std::fabs(q.y) < 1e-6f) {
        // Half the angle, as a quaternion about z needs; this is the inverse of the first case in
        // angleOf().
        float h = angle * 0.5f;
        t.setRotation(Quat(0, 0, std::sin(h), std::cos(h)));
      } else {
        // A tilted object keeps its x and y angles and gets a new z.
        Vec3 e = q.eulerAngles();
        t.setRotation(Quat::euler({e.x, e.y, angle * kRadToDeg}));
      }
    }
  }

  // Kept between steps so that its storage is reused.
  std::vector<std::pair<int, Body2D*>> nested;  // scratch: bodies below other objects, by depth

  void writeBack() {
    nested.clear();
    for (Body2D* b : bodies) {
      b2Body* body = b->body_;
      // The velocity that applyMoves() gave was meant for a single step; left in place, it would
      // carry the body past its target.
      if (b->stopAfterMove_) {
        b->stopAfterMove_ = false;
        body->SetLinearVelocity(b2Vec2(0, 0));
        body->SetAngularVelocity(0);
      }
      Object& o = b->object();
      // Bodies below other objects wait until the roots are written, since a parent's move changes
      // where they stand.
      if (o.parent()) {
        int depth = 0;
        for (const Object* p = o.parent(); p; p = p->parent()) ++depth;
        nested.emplace_back(depth, b);
        continue;
      }
      if (body->GetType() != b2_staticBody && body->IsAwake() && body->IsEnabled()) writePose(*b);
      // Noted after the write, so that the next syncTransforms() does not take this pose for a
      // move by code.
      b->syncedVersion_ = o.transform().version();
      b->syncedParent_ = nullptr;
    }
    if (nested.empty()) return;
    // Parents before children, so that a child's world pose is written last.
    std::sort(nested.begin(), nested.end(), [](auto& x, auto& y) { return x.first < y.first; });
    // Even asleep: a parent that moved has carried the child's object away from its body.
    for (auto& [depth, b] : nested) {
      b2Body* body = b->body_;
      if (body->GetType() != b2_staticBody && body->IsEnabled()) writePose(*b);
    }
    // A separate pass, so that versions are read when all poses are in place.
    for (auto& [depth, b] : nested) {
      b->syncedVersion_ = chainVersion(b->object());
      b->syncedParent_ = b->object().parent();
    }
  }

  void applyMoves(float dt) {
    for (Body2D* b : bodies) {
      if (!b->hasMoveTarget_ && !b->hasMoveAngle_) continue;
      b2Body* body = b->body_;
      // A kinematic body is given the velocity that covers the distance in one step, so it pushes
      // what is in its way: from x = 2 to 3 with dt = 0.02 is 50 units per second. Other types, or
      // a dt of 0, jump straight to the target.
      if (body->GetType() == b2_kinematicBody && dt > 0) {
        if (b->hasMoveTarget_) body->SetLinearVelocity((1.0f / dt) * (toB2(b->moveTarget_) - body->GetPosition()));
        if (b->hasMoveAngle_) body->SetAngularVelocity((b->moveAngle_ * kDegToRad - body->GetAngle()) / dt);
        b->stopAfterMove_ = true;
      } else {
        body->SetTransform(b->hasMoveTarget_ ? toB2(b->moveTarget_) : body->GetPosition(),
                           b->hasMoveAngle_ ? b->moveAngle_ * kDegToRad : body->GetAngle());
      }
      body->SetAwake(true);
      // A target serves for one step; movePosition() has to be called again to go on.
      b->hasMoveTarget_ = b->hasMoveAngle_ = false;
    }
  }

  // -- hooks
  static void tell(Object& target, Kind kind, bool trigger, const Contact2D& c) {
    const auto& comps = target.components();
    // Walked by index with the size read afresh, because a hook may add components to this very
    // object.
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* comp = comps[i].get();
      if (!comp->enabled() || comp->destroyRequested()) continue;
      // An Exit also goes to components whose object has just been switched off, so that whoever
      // heard the start can clean up.
      if (kind != Kind::Exit && !comp->isActiveAndEnabled()) continue;
      Engine* e = target.engine();
      auto call = [&] {
        if (trigger) {
          if (kind == Kind::Enter) comp->onTriggerEnter2D(c);
          else if (kind == Kind::Stay) comp->onTriggerStay2D(c);
          else comp->onTriggerExit2D(c);
        } else {
          // Solid contacts have no Stay hook; queueStays() makes that kind for triggers alone.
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

  static void tellSide(Collider2D& own, Collider2D& other, const Event& e, Vec2 normal, const Handle<Object>& host) {
    Contact2D c;
    c.collider = &other;
    c.object = &other.object();
    c.ownCollider = &own;
    c.point = e.point;
    c.normal = normal;
    tell(own.object(), e.kind, e.trigger, c);
    // The body's object is told as well, so a script next to the Body2D hears contacts of
    // colliders on child objects. The handle gives null if that object has gone.
    if (Object* bo = host.get(); bo && bo != &own.object()) tell(*bo, e.kind, e.trigger, c);
  }

  void dispatch() {
    if (dispatching) return;  // hooks that end contacts add to the queue being delivered
    dispatching = true;
    // The size is read on each pass, so an Exit caused by a hook during delivery is delivered in
    // this same loop.
    for (size_t i = 0; i < events.size(); ++i) {
      // A copy, because a hook may add to events and move its storage while e is still in use.
      Event e = events[i];
      Collider2D* a = e.a.get();
      Collider2D* b = e.b.get();
      if (!a || !b) continue;
      if (e.kind == Kind::Stay) {
        auto it = pairs.find(PairKey{std::min(a, b), std::max(a, b)});
        if (it == pairs.end() || it->second.count <= 0) continue;  // left earlier in this delivery
      }
      // The normal each side hears points away from the other collider.
      tellSide(*a, *b, e, -e.normal, e.hostA);
      // Hooks on the first side may have destroyed either collider.
      a = e.a.get();
      b = e.b.get();
      if (a && b) tellSide(*b, *a, e, e.normal, e.hostB);
    }
    events.clear();
    dispatching = false;
  }

  void settleRebuiltPairs() {
    for (const PairKey& k : pendingExitPairs) {
      auto it = pairs.find(k);
      // Passes over pairs that touch again, as well as those already settled through an earlier
      // entry with the same key. What remains did end with the rebuild.
      if (it == pairs.end() || !it->second.pendingExit || it->second.count > 0) continue;
      const Pair& p = it->second;
      events.push_back(Event{Kind::Exit, p.trigger, p.a, p.b, {}, {}, p.hostA, p.hostB});
      pairs.erase(it);
    }
    pendingExitPairs.clear();
  }

  void queueStays() {
    // A trigger pair that begins in step 10 hears Enter in step 10 and Stay from step 11 on, until
    // its count is 0.
    for (auto& [k, p] : pairs)
      if (p.trigger && p.count > 0 && p.enteredStep != stepIndex && p.a && p.b)
        events.push_back(Event{Kind::Stay, true, p.a, p.b, {}, {}, p.hostA, p.hostB});
  }

  void step(float dt) {
    // Raised before the world step, so that BeginContact() stamps new pairs with this step's
    // number.
    ++stepIndex;
    syncTransforms();
    // After the sync, so that distances to the move targets are measured from where code last put
    // the bodies.
    applyMoves(dt);
    world.Step(dt, owner.velocityIterations, owner.positionIterations);
    // Poses are written before any hook runs, so hooks find objects where the step left them.
    // Exits of rebuilt pairs and stays are queued next, and dispatch() delivers them after the
    // events recorded inside the step.
    writeBack();
    settleRebuiltPairs();
    queueStays();
    dispatch();
  }
};

namespace {

// Positive for counterclockwise order: (0, 0), (2, 0), (2, 1) gives 1, and the same points
// reversed give -1.
float signedArea(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    Vec2 u = p[i], v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return 0.5f * a;
}

bool isConvex(const std::vector<Vec2>& p) {
  int sign = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    Vec2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
    // The turn at b, positive to the left. A convex outline turns to one side at all its corners;
    // corners that are almost straight have no side and are passed over.
    float cr = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    if (std::fabs(cr) < 1e-9f) continue;
    int s = cr > 0 ? 1 : -1;
    if (sign && s != sign) return false;
    sign = s;
  }
  return true;
}

bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  auto cr = [](Vec2 o, Vec2 u, Vec2 v) { return (u.x - o.x) * (v.y - o.y) - (u.y - o.y) * (v.x - o.x); };
  float d1 = cr(a, b, p), d2 = cr(b, c, p), d3 = cr(c, a, p);
  // Expects a, b, c counterclockwise. A point on an edge counts as inside.
  return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

// Ear clipping of a simple polygon into triangles.
std::vector<std::array<Vec2, 3>> triangulate(std::vector<Vec2> p) {
  std::vector<std::array<Vec2, 3>> out;
  // The tests below take a left turn for an outward corner, which needs counterclockwise order.
  if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
  // Each pass cuts off one corner or leaves the loop, so this limit only matters for outlines of
  // more than 10000 points.
  size_t guard = 0;
  while (p.size() > 3 && guard++ < 10000) {
    bool clipped = false;
    for (size_t i = 0; i < p.size(); ++i) {
      Vec2 a = p[(i + p.size() - 1) % p.size()], b = p[i], c = p[(i + 1) % p.size()];
      float cr = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      // An inward or straight corner cannot be cut off.
      if (cr <= 1e-9f) continue;
      bool blocked = false;
      for (size_t k = 0; k < p.size() && !blocked; ++k) {
        Vec2 q = p[k];
        // Compared by value, so a repeated point that coincides with a corner of the ear does not
        // block it.
        if (q == a || q == b || q == c) continue;
        blocked = inTriangle(q, a, b, c);
      }
      if (blocked) continue;
      out.push_back({a, b, c});
      // Dropping the tip b leaves a polygon with one point fewer, and the search starts over on
      // it. A simple outline of 6 points, such as an L, ends as 4 triangles.
      p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // not a simple polygon: keep what was cut
  }
  if (p.size() == 3) out.push_back({p[0], p[1], p[2]});
  return out;
}

}  // namespace

void BoxCollider2D::buildShapes(ShapeSink& sink) const {
  // h is half the size, so size (2, 1) puts the corners 1 and 0.5 away from the offset.
  // edgeRadius_ is added outside those corners.
  Vec2 h = size_ * 0.5f, o = offset();
  sink.convex({o + Vec2{-h.x, -h.y}, o + Vec2{h.x, -h.y}, o + Vec2{h.x, h.y}, o + Vec2{-h.x, h.y}}, edgeRadius_);
}

void CircleCollider2D::buildShapes(ShapeSink& sink) const { sink.circle(offset(), radius_); }

void CapsuleCollider2D::buildShapes(ShapeSink& sink) const {
  Vec2 o = offset();
  bool vertical = direction_ == CapsuleDirection2D::Vertical;
  float len = vertical ? size_.y : size_.x;
  float thick = vertical ? size_.x : size_.y;
  float r = thick * 0.5f;
  // Vertical with size (1, 3): r = 0.5 and half = 1.5 - 0.5 = 1, which gives circles of radius 0.5
  // one unit above and below the centre and a 1 by 2 box between them.
  float half = std::max(0.0f, len * 0.5f - r);  // from the centre to each end circle
  Vec2 axis = vertical ? Vec2{0, 1} : Vec2{1, 0};
  Vec2 side = vertical ? Vec2{1, 0} : Vec2{0, 1};
  // With no straight part left, a single circle over the larger measure does.
  if (half <= 1e-4f) {
    sink.circle(o, std::max(len, thick) * 0.5f);
    return;
  }
  sink.circle(o + axis * half, r);
  sink.circle(o - axis * half, r);
  sink.convex({o - axis * half - side * r, o - axis * half + side * r, o + axis * half + side * r, o + axis * half - side * r});
}

void PolygonCollider2D::buildShapes(ShapeSink& sink) const {
  if (points_.size() < 3) return;
  std::vector<Vec2> pts;
  for (Vec2 p : points_) pts.push_back(p + offset());
  // Box2D polygons must be convex and small; any other outline is cut into triangles, each a
  // fixture of its own. Pair::count makes them act as one collider.
  if (pts.size() <= static_cast<size_t>(b2_maxPolygonVertices) && isConvex(pts)) {
    sink.convex(pts);
    return;
  }
  for (auto& t : triangulate(pts)) sink.convex({t[0], t[1], t[2]});
}

void EdgeCollider2D::buildShapes(ShapeSink& sink) const {
  // An open chain: 4 points give 3 segments, and the last is not joined to the first. Testing i +
  // 1 keeps an empty list from wrapping below 0.
  for (size_t i = 0; i + 1 < points_.size(); ++i) sink.segment(points_[i] + offset(), points_[i + 1] + offset());
}

// ---- Body2D ----------------------------------------------------------------------

void Body2D::onEnable() {
  // Without a Physics2D subsystem body_ stays null, and the accessors below fall back on the
  // stored fields or do nothing.
  if (auto* p = engine().subsystem<Physics2D>()) p->addBody(*this);
}
void Body2D::onDisable() {
  if (world_) world_->removeBody(*this);
}
void Body2D::onDestroy() {
  // removeBody() clears world_, so a destroy that follows a disable does nothing here.
  if (world_) world_->removeBody(*this);
}

void Body2D::setBodyType(BodyType2D t) {
  bodyType_ = t;
  if (body_) {
    body_->SetType(toB2(t));
    // SetType() recomputes the mass from the shapes, so the set mass has to be applied again.
    if (world_) world_->bodyChanged(*this);
  }
}

Vec2 Body2D::velocity() const { return body_ ? fromB2(body_->GetLinearVelocity()) : initialVelocity_; }
void Body2D::setVelocity(Vec2 v) {
  if (body_) {
    body_->SetLinearVelocity(toB2(v));
    if (v.x != 0 || v.y != 0) body_->SetAwake(true);
  } else {
    // Kept for addBody(), which starts the native body with it.
    initialVelocity_ = v;
  }
}
float Body2D::angularVelocity() const { return body_ ? body_->GetAngularVelocity() * kRadToDeg : 0.0f; }
void Body2D::setAngularVelocity(float d) {
  if (body_) body_->SetAngularVelocity(d * kDegToRad);
}

void Body2D::addForce(Vec2 f, ForceMode2D mode) {
  if (!body_) return;
  // A force acts over the coming step; an impulse changes the velocity at once by f / mass, so 6
  // on a mass of 3 adds 2. Both act at the centre of mass and cause no spin.
  if (mode == ForceMode2D::Force) body_->ApplyForceToCenter(toB2(f), true);
  else body_->ApplyLinearImpulseToCenter(toB2(f), true);
}
void Body2D::addTorque(float t, ForceMode2D mode) {
  if (!body_) return;
  if (mode == ForceMode2D::Force) body_->ApplyTorque(t, true);
  else body_->ApplyAngularImpulse(t, true);
}

void Body2D::movePosition(Vec2 p) {
  // Only noted here; applyMoves() carries it out in the next step. A second call before then
  // replaces the first.
  hasMoveTarget_ = true;
  moveTarget_ = p;
}
void Body2D::moveRotation(float deg) {
  hasMoveAngle_ = true;
  moveAngle_ = deg;
}

Vec2 Body2D::position() const {
  return body_ ? fromB2(body_->GetPosition()) : object().transform().position().xy();
}
float Body2D::rotation() const {
  // The native angle counts whole turns, so this can go beyond 360 degrees.
  return body_ ? body_->GetAngle() * kRadToDeg : angleOf(object().transform().rotation()) * kRadToDeg;
}

void Body2D::setSimulated(bool on) {
  simulated_ = on;
  if (body_) body_->SetEnabled(on);  // ends the contacts of its fixtures (heard as "left")
}
void Body2D::setFreezeRotation(bool on) {
  freezeRotation_ = on;
  if (body_ && world_) world_->bodyChanged(*this);
}
void Body2D::setGravityScale(float s) {
  gravityScale_ = s;
  if (body_) {
    body_->SetGravityScale(s);
    // A body asleep would not feel the new gravity.
    body_->SetAwake(true);
  }
}
void Body2D::setMass(float kg) {
  mass_ = kg;
  if (body_ && world_) world_->bodyChanged(*this);
}
void Body2D::setLinearDrag(float d) {
  linearDrag_ = d;
  if (body_) body_->SetLinearDamping(d);
}
void Body2D::setAngularDrag(float d) {
  angularDrag_ = d;
  if (body_) body_->SetAngularDamping(d);
}
bool Body2D::isAwake() const { return body_ && body_->IsAwake(); }
void Body2D::wakeUp() {
  if (body_) body_->SetAwake(true);
}

// ---- Collider2D --------------------------------------------------------------------

void Collider2D::onEnable() {
  if (auto* p = engine().subsystem<Physics2D>()) p->addCollider(*this);
}
void Collider2D::onDisable() {
  if (world_) world_->removeCollider(*this);
}
void Collider2D::onDestroy() {
  if (world_) world_->removeCollider(*this);
}
void Collider2D::shapeChanged() {
  // Just queues the collider. The fixtures change at the next flush(), so several setters in a row
  // cost one rebuild.
  if (world_ && isActiveAndEnabled()) world_->colliderChanged(*this);
}
void Collider2D::setIsTrigger(bool on) {
  if (on == isTrigger_) return;
  isTrigger_ = on;
  // A collider that changes kind really leaves and re-enters its contacts.
  if (world_ && inWorld()) {
    // Leaving the world forgets it, so hold on to it for the way back.
    Physics2D* world = world_;
    // Called with no rebuild under way, so the ends are queued as real Exits; the new Enter comes
    // with the next step that finds the shapes touching.
    world->removeCollider(*this);
    world->addCollider(*this);
  }
}
void Collider2D::setOffset(Vec2 o) {
  offset_ = o;
  shapeChanged();
}
void Collider2D::setFriction(float f) {
  friction_ = f;
  // Goes straight to the fixtures, without a rebuild. Contacts that exist already keep the
  // friction they were made with.
  for (b2Fixture* fx : fixtures_) fx->SetFriction(f);
}
void Collider2D::setBounciness(float b) {
  bounciness_ = b;
  for (b2Fixture* fx : fixtures_) fx->SetRestitution(b);
}
bool Collider2D::overlapPoint(Vec2 p) const {
  // Tests the fixtures as last built, without a flush() first. Edges have no inside, so an
  // EdgeCollider2D contains no point.
  for (b2Fixture* f : fixtures_)
    if (f->TestPoint(toB2(p))) return true;
  return false;
}

void BoxCollider2D::setSize(Vec2 s) { size_ = s; shapeChanged(); }
void BoxCollider2D::setEdgeRadius(float r) { edgeRadius_ = r; shapeChanged(); }
void CircleCollider2D::setRadius(float r) { radius_ = r; shapeChanged(); }
void CapsuleCollider2D::setSize(Vec2 s) { size_ = s; shapeChanged(); }
void CapsuleCollider2D::setDirection(CapsuleDirection2D d) { direction_ = d; shapeChanged(); }
void PolygonCollider2D::setPoints(std::vector<Vec2> p) { points_ = std::move(p); shapeChanged(); }
void EdgeCollider2D::setPoints(std::vector<Vec2> p) { points_ = std::move(p); shapeChanged(); }

// ---- WheelJoint2D --------------------------------------------------------------------

namespace {
// makeJoint() creates wheel joints and nothing else, which makes the cast valid. Callers test for
// null first.
b2WheelJoint* wheel(b2Joint* j) { return static_cast<b2WheelJoint*>(j); }
}  // namespace

void WheelJoint2D::onEnable() {
  if (auto* p = engine().subsystem<Physics2D>()) p->addJoint(*this);
}
void WheelJoint2D::onDisable() {
  if (world_) world_->removeJoint(*this);
}
void WheelJoint2D::onDestroy() {
  if (world_) world_->removeJoint(*this);
}
void WheelJoint2D::setUseMotor(bool on) {
  useMotor_ = on;
  if (joint_) {
    wheel(joint_)->EnableMotor(on);
    // Sleeping bodies are not solved, so both must be awake for the motor to act.
    joint_->GetBodyA()->SetAwake(true);
    joint_->GetBodyB()->SetAwake(true);
  }
}
void WheelJoint2D::setMotor(JointMotor2D m) {
  motor_ = m;
  // Setting a motor also turns it on; setMotorSpeed() and setMaxMotorTorque() leave the switch as
  // it is.
  useMotor_ = true;
  if (joint_) {
    // Degrees per second outside, radians inside: 360 becomes about 6.28.
    wheel(joint_)->SetMotorSpeed(m.motorSpeed * kDegToRad);
    wheel(joint_)->SetMaxMotorTorque(m.maxMotorTorque);
    wheel(joint_)->EnableMotor(true);
  }
}
void WheelJoint2D::setMotorSpeed(float d) {
  motor_.motorSpeed = d;
  if (joint_) wheel(joint_)->SetMotorSpeed(d * kDegToRad);
}
void WheelJoint2D::setMaxMotorTorque(float t) {
  motor_.maxMotorTorque = t;
  if (joint_) wheel(joint_)->SetMaxMotorTorque(t);
}
float WheelJoint2D::jointSpeed() const { return joint_ ? wheel(joint_)->GetJointAngularSpeed() * kRadToDeg : 0.0f; }

// ---- collision matrix --------------------------------------------------------------

bool CollisionMatrix::collides(int a, int b) const {
  // A layer outside the matrix collides with everything; the test also keeps the shift below 32.
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
  return (rows_[a] >> b) & 1u;
}
void CollisionMatrix::setIgnore(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  // Both rows change together, so the matrix stays symmetric: ignoring 3 and 5 clears bit 5 of row
  // 3 and bit 3 of row 5.
  if (ignore) {
    rows_[a] &= ~(1u << b);
    rows_[b] &= ~(1u << a);
  } else {
    rows_[a] |= 1u << b;
    rows_[b] |= 1u << a;
  }
}

CollisionMatrix loadCollisionMatrix(const Engine& e, std::vector<std::string>* problems) {
  CollisionMatrix m;
  auto file = e.contentDir() / "layers.json";
  std::ifstream in(file);
  // No file means no ignored pairs.
  if (!in) return m;
  // The last argument turns exceptions off: bad JSON gives a discarded value, tested below.
  Json j = Json::parse(in, nullptr, false);
  auto problem = [&](const std::string& what) {
    if (problems) problems->push_back(file.string() + ": " + what);
    else Log::error(file.string() + ": " + what);
  };
  if (j.is_discarded() || !j.is_object()) return m;  // the core reports unreadable files
  if (!j.contains("ignore")) return m;
  const Json& ig = j["ignore"];
  if (!ig.is_array()) {
    problem("\"ignore\" must be a list of [layer, layer] pairs");
    return m;
  }
  for (const Json& p : ig) {
    if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string()) {
      problem("\"ignore\" entry " + p.dump() + " is not a pair of layer names");
      // Skips this entry alone; the pairs after it are still read.
      continue;
    }
    int a = e.layerIndex(p[0].get<std::string>());
    int b = e.layerIndex(p[1].get<std::string>());
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
      problem("\"ignore\" names an unknown layer in " + p.dump());
      continue;
    }
    m.setIgnore(a, b, true);
  }
  return m;
}

namespace {
const ContentCheckRegistration kLayerMatrixChecked([](Engine& e, std::vector<std::string>& problems) {
  loadCollisionMatrix(e, &problems);
  if (e.layerNames().size() > 32) problems.push_back("layers.json: at most 32 layers");
});
}  // namespace

// ---- Physics2D ------------------------------------------------------------------------

Physics2D::Physics2D(Engine& e) : Subsystem(e), impl_(std::make_unique<Physics2DImpl>(*this)) {
  // With no problem list passed, errors go to the log.
  matrix_ = loadCollisionMatrix(e);
}

Physics2D::~Physics2D() {
  // Components outliving the world forget it.
  for (Body2D* b : impl_->bodies) {
    b->body_ = nullptr;
    b->world_ = nullptr;
    b->slot_ = SIZE_MAX;
  }
  for (Collider2D* c : impl_->colliders) {
    // The world frees its bodies and fixtures itself. The pointers are cleared so that a later
    // onDisable() or setter on the component does not reach into it.
    c->fixtures_.clear();
    c->hostBody_ = nullptr;
    c->world_ = nullptr;
    c->slot_ = SIZE_MAX;
  }
  impl_->world.SetContactListener(nullptr);
  impl_->world.SetDestructionListener(nullptr);
}

Vec2 Physics2D::gravity() const { return fromB2(impl_->world.GetGravity()); }
void Physics2D::setGravity(Vec2 g) { impl_->world.SetGravity(toB2(g)); }

void Physics2D::ignoreLayerCollision(int a, int b, bool ignore) {
  matrix_.setIgnore(a, b, ignore);
  // Contacts already made keep their earlier answer until their fixtures are filtered again.
  for (b2Body* body = impl_->world.GetBodyList(); body; body = body->GetNext())
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

namespace {
struct CircleQuery : b2QueryCallback {
  b2CircleShape circle;
  b2Transform xf;
  LayerMask mask;
  bool triggers = true;
  bool firstOnly = false;
  std::vector<Collider2D*> found;
  bool ReportFixture(b2Fixture* f) override {
    Collider2D* c = colliderOf(f);
    if (!c || !mask.contains(c->object().layer())) return true;
    if (f->IsSensor() && !triggers) return true;
    // A collider made of several fixtures is listed once.
    if (std::find(found.begin(), found.end(), c) != found.end()) return true;
    const b2Shape* s = f->GetShape();
    for (int32 i = 0; i < s->GetChildCount(); ++i) {
      // QueryAABB() compares bounds only, so the shapes themselves are tested here. Returning
      // false ends the search.
      if (b2TestOverlap(s, i, &circle, 0, f->GetBody()->GetTransform(), xf)) {
        found.push_back(c);
        return !firstOnly;
      }
    }
    return true;
  }
};

// The colliders on `mask` that overlap the circle; with `firstOnly` the search
// ends at the first one found.
std::vector<Collider2D*> queryCircle(Physics2DImpl& w, Vec2 center, float radius, LayerMask mask, bool triggers,
                                     bool firstOnly) {
  // Brings in moves made by code since the last step, so the answer fits the scene as it stands.
  w.syncTransforms();
  CircleQuery q;
  q.circle.m_radius = std::max(radius, 0.0f);
  q.xf.Set(toB2(center), 0);
  q.mask = mask;
  q.triggers = triggers;
  q.firstOnly = firstOnly;
  b2AABB box;
  box.lowerBound = toB2(center - Vec2{radius, radius});
  box.upperBound = toB2(center + Vec2{radius, radius});
  w.world.QueryAABB(&q, box);
  return q.found;
}
}  // namespace

std::vector<Collider2D*> Physics2D::overlapCircleAll(Vec2 center, float radius, LayerMask mask) {
  return queryCircle(*impl_, center, radius, mask, queriesHitTriggers, false);
}

Collider2D* Physics2D::overlapCircle(Vec2 center, float radius, LayerMask mask) {
  // The first hit in the order of Box2D's tree, which need not be the nearest.
  std::vector<Collider2D*> found = queryCircle(*impl_, center, radius, mask, queriesHitTriggers, true);
  return found.empty() ? nullptr : found.front();
}

Collider2D* Physics2D::overlapPoint(Vec2 point, LayerMask mask) {
  impl_->syncTransforms();
  struct Q : b2QueryCallback {
    b2Vec2 p;
    LayerMask mask;
    bool triggers;
    Collider2D* found = nullptr;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = colliderOf(f);
      if (!c || !mask.contains(c->object().layer()) || (f->IsSensor() && !triggers)) return true;
      if (!f->TestPoint(p)) return true;
      found = c;
      return false;
    }
  } q;
  q.p = toB2(point);
  q.mask = mask;
  q.triggers = queriesHitTriggers;
  b2AABB box;
  // The query needs a box with some extent; TestPoint() then decides on the exact point.
  box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
  impl_->world.QueryAABB(&q, box);
  return q.found;
}

void Physics2D::syncTransforms() { impl_->syncTransforms(); }
void Physics2D::fixedStep(float dt) { impl_->step(dt); }
b2World& Physics2D::nativeWorld() { return impl_->world; }
int Physics2D::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }

void Physics2D::addBody(Body2D& b) {
  if (b.body_) return;
  Physics2DImpl& w = *impl_;
  Object& o = b.object();
  b2BodyDef def;
  def.type = toB2(b.bodyType_);
  def.position = toB2(o.transform().position().xy());
  def.angle = angleOf(o.transform().rotation());
  // A body that is disabled and enabled again is a new native body and starts from this velocity.
  def.linearVelocity = toB2(b.initialVelocity_);
  def.gravityScale = b.gravityScale_;
  def.linearDamping = b.linearDrag_;
  def.angularDamping = b.angularDrag_;
  def.fixedRotation = b.freezeRotation_;
  def.enabled = b.simulated_;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&b);
  b.body_ = w.world.CreateBody(&def);
  b.world_ = this;
  slotPush(w.bodies, b, &Body2D::slot_);
  // Noting the state it was created from keeps the next syncTransforms() from seeing a move.
  b.syncedVersion_ = chainVersion(o);
  b.syncedParent_ = o.parent();
  b.syncedScale_ = o.transform().lossyScale();
  b.writtenAngle_ = def.angle;
  w.applyMass(b);
  // This body takes over the colliders below it that had another home.
  for (Collider2D* c : o.getComponentsInChildren<Collider2D>())
    if (c->world_ && c->attachedBody() != &b) w.queueCollider(*c);
  // Joints waiting for this body.
  for (WheelJoint2D* j : o.getComponentsInChildren<WheelJoint2D>())
    if (!j->joint_ && j->world_) w.queueJoint(*j);
  // Joints elsewhere that were waiting for this body (a wheel enabled after its vehicle).
  for (auto& h : w.joints)
    if (WheelJoint2D* j = h.get(); j && !j->joint_ && j->world_) w.queueJoint(*j);
  w.anyDirty = true;
}

void Physics2D::removeBody(Body2D& b) {
  if (!b.body_) return;
  Physics2DImpl& w = *impl_;
  // Colliders on the body move to the next body up (or become static).
  std::vector<Collider2D*> moved;
  // Collected before anything is destroyed, since destroying fixtures changes the list being
  // walked. A collider with several fixtures is taken once.
  for (b2Fixture* f = b.body_->GetFixtureList(); f; f = f->GetNext())
    if (Collider2D* c = colliderOf(f); c && std::find(moved.begin(), moved.end(), c) == moved.end()) moved.push_back(c);
  for (Collider2D* c : moved) w.destroyFixtures(*c);
  // Joints on this body end with it (SayGoodbye queues them again).
  b2Body* body = b.body_;
  // Cleared before DestroyBody(), which calls SayGoodbye() for the joints; code reached from there
  // must not find the dying body.
  b.body_ = nullptr;
  w.world.DestroyBody(body);
  slotErase(w.bodies, b, &Body2D::slot_);
  b.world_ = nullptr;
  // A move still waiting is dropped, so it does not carry over to a later native body.
  b.hasMoveTarget_ = b.hasMoveAngle_ = b.stopAfterMove_ = false;
  for (Collider2D* c : moved)
    if (c->isActiveAndEnabled()) w.queueCollider(*c);
}

void Physics2D::bodyChanged(Body2D& b) {
  if (b.body_) impl_->applyMass(b);
}

void Physics2D::addCollider(Collider2D& c) {
  Physics2DImpl& w = *impl_;
  if (c.slot_ == SIZE_MAX) slotPush(w.colliders, c, &Collider2D::slot_);
  c.world_ = this;
  // Queued rather than built, so that the body and its colliders can be enabled in either order.
  w.queueCollider(c);
}

void Physics2D::removeCollider(Collider2D& c) {
  Physics2DImpl& w = *impl_;
  // No rebuild is under way here, so contacts that end are queued as Exits.
  if (c.inWorld() || c.hostBody_) w.destroyFixtures(c);
  c.queued_ = false;
  slotErase(w.colliders, c, &Collider2D::slot_);
  c.world_ = nullptr;
}

void Physics2D::colliderChanged(Collider2D& c) { impl_->queueCollider(c); }

void Physics2D::addJoint(WheelJoint2D& j) {
  j.world_ = this;
  auto& list = impl_->joints;
  // removeJoint() leaves its handle in the list, so handles of destroyed joints are swept out
  // here, and the search below keeps a re-enabled joint from being listed twice.
  list.erase(std::remove_if(list.begin(), list.end(), [](auto& h) { return !h; }), list.end());
  if (std::find(list.begin(), list.end(), Handle<WheelJoint2D>(&j)) == list.end()) list.emplace_back(&j);
  impl_->queueJoint(j);
}

void Physics2D::removeJoint(WheelJoint2D& j) {
  j.queued_ = false;
  if (j.joint_) {
    b2Joint* native = j.joint_;
    // DestroyJoint() does not call SayGoodbye(), so the component's pointer is cleared by hand and
    // the joint is not queued again.
    j.joint_ = nullptr;
    native->GetBodyA()->SetAwake(true);
    native->GetBodyB()->SetAwake(true);
    impl_->world.DestroyJoint(native);
  }
  j.world_ = nullptr;
}

// ---- content ---------------------------------------------------------------------------

void FieldCodec<BodyType2D>::read(BodyType2D& v, const Json& j, BindContext&) {
  if (j == "dynamic") v = BodyType2D::Dynamic;
  else if (j == "kinematic") v = BodyType2D::Kinematic;
  else if (j == "static") v = BodyType2D::Static;
  else throw FieldError("expected \"dynamic\", \"kinematic\" or \"static\", got " + j.dump());
}

void FieldCodec<CapsuleDirection2D>::read(CapsuleDirection2D& v, const Json& j, BindContext&) {
  if (j == "vertical") v = CapsuleDirection2D::Vertical;
  else if (j == "horizontal") v = CapsuleDirection2D::Horizontal;
  else throw FieldError("expected \"vertical\" or \"horizontal\", got " + j.dump());
}

void FieldCodec<JointMotor2D>::read(JointMotor2D& v, const Json& j, BindContext&) {
  if (!j.is_object()) throw FieldError("expected {\"motorSpeed\": n, \"maxMotorTorque\": n}, got " + j.dump());
  // A misspelt setting is an error instead of being quietly ignored.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "motorSpeed" && it.key() != "maxMotorTorque") throw FieldError("unknown motor setting '" + it.key() + "'");
  // A setting left out keeps the value v came with, so {"motorSpeed": 90} does not touch the
  // torque.
  if (j.contains("motorSpeed")) v.motorSpeed = readFloat(j["motorSpeed"], "motorSpeed");
  if (j.contains("maxMotorTorque")) v.maxMotorTorque = readFloat(j["maxMotorTorque"], "maxMotorTorque");
}

template <class T>
void Body2D::describe(T& t) {
  t.field("bodyType", &Body2D::bodyType_)
      .field("mass", &Body2D::mass_)
      .field("gravityScale", &Body2D::gravityScale_)
      .field("linearDrag", &Body2D::linearDrag_)
      .field("angularDrag", &Body2D::angularDrag_)
      .field("freezeRotation", &Body2D::freezeRotation_)
      .field("simulated", &Body2D::simulated_)
      .field("velocity", &Body2D::initialVelocity_);
  t.validate([](Body2D& b, BindContext& ctx) {
    // The negated test also catches NaN.
    if (!(b.mass_ > 0)) ctx.error("mass must be above 0");
  });
}

template <class D, class B>
void Collider2D::describeBase(B& t) {
  // The fields belong to Collider2D, while t describes D; the casts turn the base class's member
  // pointers into pointers to members of D.
  t.field("isTrigger", static_cast<bool D::*>(&Collider2D::isTrigger_))
      .field("offset", static_cast<Vec2 D::*>(&Collider2D::offset_))
      .field("friction", static_cast<float D::*>(&Collider2D::friction_))
      .field("bounciness", static_cast<float D::*>(&Collider2D::bounciness_));
}

template <class T>
void BoxCollider2D::describe(T& t) {
  Collider2D::describeBase<BoxCollider2D>(t);
  t.field("size", &BoxCollider2D::size_).field("edgeRadius", &BoxCollider2D::edgeRadius_);
}
template <class T>
void CircleCollider2D::describe(T& t) {
  Collider2D::describeBase<CircleCollider2D>(t);
  t.field("radius", &CircleCollider2D::radius_);
}
template <class T>
void CapsuleCollider2D::describe(T& t) {
  Collider2D::describeBase<CapsuleCollider2D>(t);
  t.field("size", &CapsuleCollider2D::size_).field("direction", &CapsuleCollider2D::direction_);
}
template <class T>
void PolygonCollider2D::describe(T& t) {
  Collider2D::describeBase<PolygonCollider2D>(t);
  t.field("points", &PolygonCollider2D::points_);
}
template <class T>
void EdgeCollider2D::describe(T& t) {
  Collider2D::describeBase<EdgeCollider2D>(t);
  t.field("points", &EdgeCollider2D::points_);
}
template <class T>
void WheelJoint2D::describe(T& t) {
  t.field("connectedBody", &WheelJoint2D::connectedBody)
      .field("anchor", &WheelJoint2D::anchor)
      .field("connectedAnchor", &WheelJoint2D::connectedAnchor)
      .field("autoConfigureConnectedAnchor", &WheelJoint2D::autoConfigureConnectedAnchor)
      .field("suspensionAngle", &WheelJoint2D::suspensionAngle)
      .field("suspensionFrequency", &WheelJoint2D::suspensionFrequency)
      .field("suspensionDampingRatio", &WheelJoint2D::suspensionDampingRatio)
      .field("enableCollision", &WheelJoint2D::enableCollision)
      .field("useMotor", &WheelJoint2D::useMotor_)
      .field("motor", &WheelJoint2D::motor_);
}

namespace {
// Constructed during static initialisation, which registers the names and field tables without a
// call from elsewhere.
const Registration<Body2D> kBody2D("Body2D", [](auto& t) { Body2D::describe(t); });
const Registration<BoxCollider2D> kBox2D("BoxCollider2D", [](auto& t) { BoxCollider2D::describe(t); });
const Registration<CircleCollider2D> kCircle2D("CircleCollider2D", [](auto& t) { CircleCollider2D::describe(t); });
const Registration<CapsuleCollider2D> kCapsule2D("CapsuleCollider2D", [](auto& t) { CapsuleCollider2D::describe(t); });
const Registration<PolygonCollider2D> kPolygon2D("PolygonCollider2D", [](auto& t) { PolygonCollider2D::describe(t); });
const Registration<EdgeCollider2D> kEdge2D("EdgeCollider2D", [](auto& t) { EdgeCollider2D::describe(t); });
const Registration<WheelJoint2D> kWheel2D("WheelJoint2D", [](auto& t) { WheelJoint2D::describe(t); });
const SubsystemRegistration kPhysics2D(20, [](Engine& e) { return std::make_unique<Physics2D>(e); });
}  // namespace

}  // namespace engine
