// The 2D physics world: keeps Box2D bodies and fixtures in step with the
// scene objects, steps Box2D and hands its contact callbacks to Contacts2D,
// which tells the components after the step.
#include "engine/physics/world2d.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "engine/core/log.h"
#include "engine/physics/body2d.h"
#include "engine/physics/box2d_bridge.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/contacts2d.h"
#include "engine/physics/physics_shared.h"
#include "engine/physics/wheel_joint2d.h"

namespace engine {

using namespace box2d_bridge;
using namespace physics_detail;

struct Physics2DImpl : b2DestructionListener {
  Physics2D& owner;
  Contacts2D contacts;  // outlives the world, which calls it
  b2World world{b2Vec2(0.0f, -9.81f)};
  std::vector<Body2D*> bodies;
  std::vector<Collider2D*> colliders;
  std::vector<Collider2D*> watched;  // colliders whose placement code can change apart from a body
  std::vector<Handle<Collider2D>> dirtyColliders;
  std::vector<Handle<WheelJoint2D>> pendingJoints;
  std::vector<Handle<WheelJoint2D>> joints;  // every joint in this world, made or waiting
  bool anyDirty = false;

  explicit Physics2DImpl(Physics2D& o) : owner(o), contacts(o.collisionMatrix()) {
    world.SetContactListener(&contacts);
    world.SetContactFilter(&contacts);
    world.SetDestructionListener(this);
  }

  void SayGoodbye(b2Joint* j) override {
    auto* wj = reinterpret_cast<WheelJoint2D*>(j->GetUserData().pointer);
    if (!wj) return;
    wj->joint_ = nullptr;
    if (wj->isActiveAndEnabled()) queueJoint(*wj);
  }
  void SayGoodbye(b2Fixture* f) override {
    // Fixtures go with their body only if a collider was not detached first.
    if (Collider2D* c = colliderOf(f)) {
      auto& fx = c->fixtures_;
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
    if (on && c.watchSlot_ == SIZE_MAX) slotPush(watched, c, &Collider2D::watchSlot_);
    else if (!on && c.watchSlot_ != SIZE_MAX) slotErase(watched, c, &Collider2D::watchSlot_);
  }

  void destroyFixtures(Collider2D& c) {
    b2Body* host = c.hostBody_;
    for (b2Fixture* f : c.fixtures_) host->DestroyFixture(f);
    c.fixtures_.clear();
    if (c.ownsHost_ && host) world.DestroyBody(host);
    else if (host) {
      if (Body2D* b = c.body_.get(); b && b->nativeBody() == host) applyMass(*b);
    }
    c.hostBody_ = nullptr;
    c.ownsHost_ = false;
    c.body_.reset();
    watch(c, false);
  }

  void applyMass(Body2D& b) {
    b2Body* body = b.body_;
    if (!body || body->GetType() != b2_dynamicBody) return;
    body->SetFixedRotation(b.freezeRotation_);  // also resets the mass from the shapes
    b2MassData md;
    body->GetMassData(&md);
    float m = std::max(b.mass_, 1e-4f);
    if (md.mass > 0) {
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
    contacts.beginRebuild();
    destroyFixtures(c);
    contacts.endRebuild();
    Object& o = c.object();
    if (!c.isActiveAndEnabled() || !o.activeInHierarchy()) return;
    Body2D* body = nearestBody<Body2D>(o);
    b2Body* host = nullptr;
    if (body) {
      host = body->body_;
      c.body_.reset(body);
      c.ownsHost_ = false;
    } else {
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position = toB2(o.transform().position().xy());
      def.angle = b2AngleOf(o.transform().rotation());
      host = world.CreateBody(&def);
      c.ownsHost_ = true;
    }
    c.hostBody_ = host;
    c.createFixtures(*host, body ? body->object() : o);
    c.placedVersion_ = body ? chainVersion(o, &body->object()) : chainVersion(o);
    c.placedScale_ = o.transform().lossyScale();
    watch(c, !body || &body->object() != &o);
    if (body) {
      applyMass(*body);
      if (body->simulated_) body->body_->SetAwake(true);
      if (host->GetType() != b2_dynamicBody) wakeAround(*host);
    } else {
      wakeAround(*host);
    }
  }

  void flush() {
    if (!anyDirty) return;
    anyDirty = false;
    // Building can queue more (a body taking over colliders).
    drain(dirtyColliders, &Collider2D::queued_, [&](Collider2D& c) { build(c); });
    drain(pendingJoints, &WheelJoint2D::queued_, [&](WheelJoint2D& j) { j.createNative(world); });
  }

  // -- keeping bodies and objects in step
  void readPose(Body2D& b, b2Vec2& pos, float& angle) {
    const Transform& t = b.object().transform();
    pos = toB2(t.position().xy());
    angle = b2AngleOf(t.rotation());
  }

  void syncTransforms() {
    flush();
    for (Body2D* b : bodies) {
      const Object& o = b->object();
      uint64_t v = chainVersion(o);
      if (v == b->syncedVersion_ && o.parent() == b->syncedParent_) continue;
      b->syncedVersion_ = v;
      b->syncedParent_ = o.parent();
      b2Vec2 pos;
      float angle;
      readPose(*b, pos, angle);
      b2Body* body = b->body_;
      if (!(body->GetPosition() == pos) || body->GetAngle() != angle) {
        body->SetTransform(pos, angle);
        if (body->GetType() == b2_staticBody) wakeAround(*body);
        else body->SetAwake(true);
      }
      b->writtenNativeAngle_ = angle;
      Vec3 scale = o.transform().lossyScale();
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
      if (!body && c->ownsHost_ && o.transform().lossyScale() == c->placedScale_) {
        c->hostBody_->SetTransform(toB2(o.transform().position().xy()), b2AngleOf(o.transform().rotation()));
        wakeAround(*c->hostBody_);
      } else {
        queueCollider(*c);
      }
    }
    flush();
  }

  // Writes the pose of a body on a root object to that object.
  static void writeRootPose(Body2D& b) {
    b2Body* body = b.body_;
    Transform& t = b.object().transform();
    const b2Vec2& p = body->GetPosition();
    float angle = body->GetAngle();
    Vec3 lp = t.localPosition();
    if (lp.x != p.x || lp.y != p.y) t.setLocalPosition({p.x, p.y, lp.z});
    if (angle != b.writtenNativeAngle_) {
      b.writtenNativeAngle_ = angle;
      t.setLocalRotation(rotationWithB2Angle(t.localRotation(), angle));  // a root's world rotation is its own
    }
  }

  // The world pose of the object that nested bodies hang from, read once for
  // all the bodies below it (a vehicle's wheels and load) instead of once for
  // every read and write of each. The sums are those of Transform's own world
  // reads and writes, so the objects end up exactly where those would put them.
  struct ParentPose {
    const Object* object = nullptr;
    Vec3 position, scale;
    Quat rotation, inverse;
  };

  static void writeNestedPose(Body2D& b, ParentPose& pp) {
    b2Body* body = b.body_;
    Object& o = b.object();
    Transform& t = o.transform();
    const Object* parent = o.parent();
    if (pp.object != parent) {
      const Transform& pt = parent->transform();
      pp.object = parent;
      pp.position = pt.position();
      pp.rotation = pt.rotation();
      pp.scale = pt.lossyScale();
      pp.inverse = pp.rotation.inverse();
    }
    const b2Vec2& p = body->GetPosition();
    float angle = body->GetAngle();
    Vec3 wp = pp.position + pp.rotation * t.localPosition().scaled(pp.scale);
    if (wp.x != p.x || wp.y != p.y) {
      Vec3 d = pp.inverse * (Vec3{p.x, p.y, wp.z} - pp.position);
      auto div = [](float a, float s) { return s == 0 ? 0.0f : a / s; };
      t.setLocalPosition({div(d.x, pp.scale.x), div(d.y, pp.scale.y), div(d.z, pp.scale.z)});
    }
    if (angle != b.writtenNativeAngle_) {
      b.writtenNativeAngle_ = angle;
      Quat world = (pp.rotation * t.localRotation()).normalized();
      t.setLocalRotation(pp.inverse * rotationWithB2Angle(world, angle));
    }
    // A body below this one reads this one's new pose.
    for (const Object* x = pp.object; x; x = x->parent())
      if (x == &o) {
        pp.object = nullptr;
        break;
      }
  }

  std::vector<std::pair<int, Body2D*>> nested;  // scratch: bodies below other objects, by depth

  void writeBack() {
    nested.clear();
    for (Body2D* b : bodies) {
      b2Body* body = b->body_;
      if (b->stopAfterMove_) {
        b->stopAfterMove_ = false;
        body->SetLinearVelocity(b2Vec2(0, 0));
        body->SetAngularVelocity(0);
      }
      Object& o = b->object();
      if (o.parent()) {
        int depth = 0;
        for (const Object* p = o.parent(); p; p = p->parent()) ++depth;
        nested.emplace_back(depth, b);
        continue;
      }
      if (body->GetType() != b2_staticBody && body->IsAwake() && body->IsEnabled()) writeRootPose(*b);
      b->syncedVersion_ = o.transform().version();
      b->syncedParent_ = nullptr;
    }
    if (nested.empty()) return;
    // Parents before children, so that a child's world pose is written last.
    std::sort(nested.begin(), nested.end(), [](auto& x, auto& y) { return x.first < y.first; });
    // Even asleep: a parent that moved has carried the child's object away from its body.
    ParentPose pp;
    for (auto& [depth, b] : nested) {
      b2Body* body = b->body_;
      if (body->GetType() != b2_staticBody && body->IsEnabled()) writeNestedPose(*b, pp);
    }
    for (auto& [depth, b] : nested) {
      b->syncedVersion_ = chainVersion(b->object());
      b->syncedParent_ = b->object().parent();
    }
  }

  void applyMoves(float dt) {
    for (Body2D* b : bodies) {
      if (!b->hasMoveTarget_ && !b->hasMoveAngle_) continue;
      b2Body* body = b->body_;
      if (body->GetType() == b2_kinematicBody && dt > 0) {
        if (b->hasMoveTarget_) body->SetLinearVelocity((1.0f / dt) * (toB2(b->moveTarget_) - body->GetPosition()));
        if (b->hasMoveAngle_) body->SetAngularVelocity((toB2Angle(b->moveAngle_) - body->GetAngle()) / dt);
        b->stopAfterMove_ = true;
      } else {
        body->SetTransform(b->hasMoveTarget_ ? toB2(b->moveTarget_) : body->GetPosition(),
                           b->hasMoveAngle_ ? toB2Angle(b->moveAngle_) : body->GetAngle());
      }
      body->SetAwake(true);
      b->hasMoveTarget_ = b->hasMoveAngle_ = false;
    }
  }

  void step(float dt) {
    contacts.stepBegins();
    syncTransforms();
    applyMoves(dt);
    world.Step(dt, owner.velocityIterations, owner.positionIterations);
    writeBack();
    contacts.stepEnded();
  }
};

// ---- Physics2D ------------------------------------------------------------------------

Physics2D::Physics2D(Engine& e) : Subsystem(e), impl_(std::make_unique<Physics2DImpl>(*this)) {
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
    if (std::find(found.begin(), found.end(), c) != found.end()) return true;
    const b2Shape* s = f->GetShape();
    for (int32 i = 0; i < s->GetChildCount(); ++i) {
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
  def.angle = b2AngleOf(o.transform().rotation());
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
  b.syncedVersion_ = chainVersion(o);
  b.syncedParent_ = o.parent();
  b.syncedScale_ = o.transform().lossyScale();
  b.writtenNativeAngle_ = def.angle;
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
  for (b2Fixture* f = b.body_->GetFixtureList(); f; f = f->GetNext())
    if (Collider2D* c = colliderOf(f); c && std::find(moved.begin(), moved.end(), c) == moved.end()) moved.push_back(c);
  for (Collider2D* c : moved) w.destroyFixtures(*c);
  // Joints on this body end with it (SayGoodbye queues them again).
  b2Body* body = b.body_;
  b.body_ = nullptr;
  w.world.DestroyBody(body);
  slotErase(w.bodies, b, &Body2D::slot_);
  b.world_ = nullptr;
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
  w.queueCollider(c);
}

void Physics2D::removeCollider(Collider2D& c) {
  Physics2DImpl& w = *impl_;
  if (c.inWorld() || c.hostBody_) w.destroyFixtures(c);
  c.queued_ = false;
  slotErase(w.colliders, c, &Collider2D::slot_);
  c.world_ = nullptr;
}

void Physics2D::colliderChanged(Collider2D& c) { impl_->queueCollider(c); }

void Physics2D::addJoint(WheelJoint2D& j) {
  j.world_ = this;
  auto& list = impl_->joints;
  list.erase(std::remove_if(list.begin(), list.end(), [](auto& h) { return !h; }), list.end());
  if (std::find(list.begin(), list.end(), Handle<WheelJoint2D>(&j)) == list.end()) list.emplace_back(&j);
  impl_->queueJoint(j);
}

void Physics2D::removeJoint(WheelJoint2D& j) {
  j.queued_ = false;
  if (j.joint_) {
    b2Joint* native = j.joint_;
    j.joint_ = nullptr;
    native->GetBodyA()->SetAwake(true);
    native->GetBodyB()->SetAwake(true);
    impl_->world.DestroyJoint(native);
  }
  j.world_ = nullptr;
}

namespace {
const SubsystemRegistration kPhysics2D("Physics2D", [](Engine& e) { return std::make_unique<Physics2D>(e); });
}  // namespace

}  // namespace engine
