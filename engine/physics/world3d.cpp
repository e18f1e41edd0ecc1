// The 3D physics world on Bullet. Each Body3D is one Bullet rigid body whose
// shape is its one collider's own shape when that sits at the body's origin,
// else a compound of the colliders below it; colliders without a body are
// static collision objects holding their shape directly (Bullet's compound
// contacts cost several times a plain shape's, and most bodies have one).
// Kinematic bodies follow their transforms, dynamic ones move their objects;
// Contacts3D finds and delivers collision starts.
#include "engine/physics/world3d.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/log.h"
#include "engine/physics/body3d.h"
#include "engine/physics/bullet_bridge.h"
#include "engine/physics/bullet_memory.h"
#include "engine/physics/collider3d.h"
#include "engine/physics/contacts3d.h"
#include "engine/physics/physics_shared.h"

namespace engine {

using namespace bullet_bridge;
using namespace physics_detail;

namespace {

// The layer of the scene object a collision object stands for (a body's
// object for a rigid body, the collider's own for a static one), kept on the
// collision object as it enters and at every sync: the broadphase asks for
// it for every pair it finds.
int layerOf(const btCollisionObject* o) { return o->getUserIndex(); }

bool standsStill(const btCollisionObject* o) { return btRigidBody::upcast(o) && o->isStaticOrKinematicObject(); }

// Pairs of layers the matrix keeps apart never become broadphase pairs.
struct LayerFilter : btOverlapFilterCallback {
  const CollisionMatrix* matrix = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
      return false;
    auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    return matrix->collides(layerOf(oa), layerOf(ob));
  }
};

// Whether the body of `inner` rides on the body of `outer`: its object sits
// somewhere below the other's (an arrow stuck in a target).
bool ridesOn(const btCollisionObject* inner, const btCollisionObject* outer) {
  auto* bi = static_cast<const Body3D*>(inner->getUserPointer());
  auto* bo = static_cast<const Body3D*>(outer->getUserPointer());
  const Object* carrier = &bo->object();
  for (const Object* p = bi->object().parent(); p; p = p->parent())
    if (p == carrier) return true;
  return false;
}

// Two bodies that both stand still (static or kinematic) never meet. The
// broadphase keeps their pair, so that a body changing between kinematic and
// dynamic stays where it is in the world instead of leaving and entering it.
// Nor does a body meet one it rides on: it goes where that one goes, so
// their contact could only push the carrier along for ever.
struct Dispatcher : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    bool stillA = standsStill(a), stillB = standsStill(b);
    if (stillA && stillB) return false;
    if (!a->isActive() && !b->isActive()) return false;
    if (!a->checkCollideWith(b) || !b->checkCollideWith(a)) return false;
    // Only a kinematic body can ride on a moving one (a dynamic child moves on its own).
    if (stillA && btRigidBody::upcast(a) && btRigidBody::upcast(b) && ridesOn(a, b)) return false;
    if (stillB && btRigidBody::upcast(b) && btRigidBody::upcast(a) && ridesOn(b, a)) return false;
    return true;
  }
};

// Bullet's world with a body's kind changed in place: only moving bodies are
// integrated.
struct World : btDiscreteDynamicsWorld {
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void setMoving(btRigidBody* rb, bool moving) {
    int at = m_nonStaticRigidBodies.findLinearSearch(rb);
    bool listed = at < m_nonStaticRigidBodies.size();
    if (moving && !listed) m_nonStaticRigidBodies.push_back(rb);
    else if (!moving && listed) m_nonStaticRigidBodies.remove(rb);
  }
};

}  // namespace

struct Physics3DImpl {
  Physics3D& owner;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  World world{&dispatcher, &broadphase, &solver, &config};
  CollisionMatrix matrix;
  LayerFilter filter;
  std::vector<Body3D*> bodies;
  std::vector<Collider3D*> colliders;
  std::vector<Handle<Body3D>> dirtyBodies;
  std::vector<Handle<Collider3D>> dirtyColliders;
  bool anyDirty = false;
  Contacts3D contacts;
  std::vector<std::pair<int, Body3D*>> nested;
  // Shapes replaced during a flush, deleted at its end: a compound about to
  // be rebuilt may still hold one until then.
  std::vector<std::unique_ptr<btCollisionShape, Collider3D::ShapeDelete>> retired;

  explicit Physics3DImpl(Physics3D& o, CollisionMatrix m) : owner(o), matrix(m) {
    world.setGravity(btVector3(0, -9.81f, 0));
    filter.matrix = &matrix;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  }

  // Every body enters in the same group whatever its kind, so that its kind
  // can change without it leaving the broadphase; the dispatcher keeps
  // bodies that both stand still apart.
  void enter(btRigidBody* rb) {
    rb->setUserIndex(static_cast<Body3D*>(rb->getUserPointer())->object().layer());
    world.addRigidBody(rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  }

  // Pairs of the layers now kept apart end; pairs they may form from now on
  // are found as the bodies move.
  void dropIgnoredPairs() {
    struct Drop : btOverlapCallback {
      const CollisionMatrix* m;
      bool processOverlap(btBroadphasePair& p) override {
        return !m->collides(layerOf(static_cast<const btCollisionObject*>(p.m_pProxy0->m_clientObject)),
                            layerOf(static_cast<const btCollisionObject*>(p.m_pProxy1->m_clientObject)));
      }
    } drop;
    drop.m = &matrix;
    broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&drop, &dispatcher);
  }

  ~Physics3DImpl() {
    // Whatever is left (components outliving the world) is taken out first.
    for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i) world.removeCollisionObject(world.getCollisionObjectArray()[i]);
  }

  void queueBody(Body3D& b) {
    if (enqueue(dirtyBodies, b, &Body3D::queued_)) anyDirty = true;
  }
  void queueCollider(Collider3D& c) {
    if (enqueue(dirtyColliders, c, &Collider3D::queued_)) anyDirty = true;
  }

  void removeStatic(Collider3D& c) {
    if (c.staticObject_) {
      world.removeCollisionObject(c.staticObject_);
      delete c.staticObject_;
      c.staticObject_ = nullptr;
    }
  }

  // Takes a collider out of wherever it is.
  void detach(Collider3D& c) {
    removeStatic(c);
    if (Body3D* b = c.body_.get()) queueBody(*b);
    c.body_.reset();
    c.inWorld_ = false;
  }

  // The collider's shape at its object's scale: the one it has while its
  // settings and scale stay, else a new one.
  btCollisionShape* shapeOf(Collider3D& c) {
    Vec3 scale = absScale(c.object().transform().lossyScale());
    if (!c.shape_ || c.shapeStale_ || !(scale == c.shapeScale_)) {
      if (c.shape_) retired.push_back(std::move(c.shape_));
      c.shape_.reset(c.makeShape(scale).release());
      c.shapeScale_ = scale;
      c.shapeStale_ = false;
      if (c.shape_) c.shape_->setUserPointer(&c);
    }
    return c.shape_.get();
  }

  // Where a collider's shape sits in the frame of the object that carries it.
  static btTransform localPose(const Collider3D& c, const btTransform& frame) {
    btTransform local = frame.inverse() * worldPose(c.object());
    local.setOrigin(local.getOrigin() + local.getBasis() * toBt(c.center().scaled(c.object().transform().lossyScale())));
    return local;
  }

  // Where a static collider's shape stands: its object's pose moved by its centre.
  static btTransform staticPose(const Collider3D& c) {
    const Object& o = c.object();
    return worldPose(o) * btTransform(btQuaternion::getIdentity(), toBt(c.center().scaled(o.transform().lossyScale())));
  }

  // Whether a pose is the identity within rounding (a shape at its body's origin).
  static bool atOrigin(const btTransform& t) {
    constexpr btScalar kEps = 1e-5f;
    if (t.getOrigin().length2() > kEps * kEps) return false;
    const btMatrix3x3& m = t.getBasis();
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k)
        if (std::fabs(m[r][k] - (r == k ? 1 : 0)) > kEps) return false;
    return true;
  }

  void placeStatic(Collider3D& c) {
    removeStatic(c);
    btCollisionShape* shape = shapeOf(c);
    if (!shape) return;
    c.staticObject_ = new btCollisionObject();
    c.staticObject_->setCollisionShape(shape);
    c.staticObject_->setWorldTransform(staticPose(c));
    c.staticObject_->setUserPointer(&c);
    c.staticObject_->setUserIndex(c.object().layer());
    world.addCollisionObject(c.staticObject_);
    c.inWorld_ = true;
  }

  void buildCollider(Collider3D& c) {
    detach(c);
    Object& o = c.object();
    c.placedVersion_ = chainVersion(o);
    c.placedScale_ = o.transform().lossyScale();
    if (!c.isActiveAndEnabled()) return;
    if (Body3D* b = nearestBody<Body3D>(o)) {
      c.body_.reset(b);
      c.placedVersion_ = chainVersion(o, &b->object());
      c.inWorld_ = true;
      queueBody(*b);
    } else {
      placeStatic(c);
    }
  }

  void setMass(Body3D& b) {
    btRigidBody* rb = b.body_;
    if (b.isKinematic_) {
      rb->setMassProps(0, btVector3(0, 0, 0));
      rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      rb->setActivationState(DISABLE_DEACTIVATION);
    } else {
      btVector3 inertia(0, 0, 0);
      float m = std::max(b.mass_, 1e-4f);
      btCollisionShape* shape = rb->getCollisionShape();
      bool empty = !shape || (shape->isCompound() && static_cast<btCompoundShape*>(shape)->getNumChildShapes() == 0);
      if (!empty) shape->calculateLocalInertia(m, inertia);
      else inertia = btVector3(m, m, m) * 0.1f;
      rb->setMassProps(m, inertia);
      rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
      rb->activate(true);
    }
    // The world hands its gravity to bodies it takes in unless told not to.
    if (b.useGravity_) rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(b.useGravity_ ? world.getGravity() : btVector3(0, 0, 0));
    rb->setDamping(b.drag_, b.angularDrag_);
    rb->updateInertiaTensor();
  }

  // Gives a body the shape of the colliders that belong to it: the one
  // collider's own shape when it sits at the body's origin, else their compound.
  void buildBody(Body3D& b) {
    btRigidBody* rb = b.body_;
    if (!rb) return;
    if (rb->getBroadphaseHandle()) world.removeRigidBody(rb);
    // Where the object stands: a code move may not have reached the body yet.
    btTransform frame = worldPose(b.object());
    auto* compound = static_cast<btCompoundShape*>(b.compound_);
    stripCompound(compound);
    btCollisionShape* only = nullptr;
    int count = 0;
    for (Collider3D* c : colliders) {
      if (c->body_.get() != &b || !c->isActiveAndEnabled()) continue;
      btCollisionShape* s = shapeOf(*c);
      if (!s) continue;
      btTransform local = localPose(*c, frame);
      if (++count == 1 && atOrigin(local)) only = s;
      compound->addChildShape(local, s);
    }
    if (count == 1 && only) {
      stripCompound(compound);
      rb->setCollisionShape(only);
    } else {
      rb->setCollisionShape(compound);
    }
    setMass(b);
    enter(rb);
    b.syncedScale_ = b.object().transform().lossyScale();
  }

  void flush() {
    if (!anyDirty) return;
    anyDirty = false;
    drain(dirtyColliders, &Collider3D::queued_, [&](Collider3D& c) { buildCollider(c); });
    drain(dirtyBodies, &Body3D::queued_, [&](Body3D& b) { buildBody(b); });
    retired.clear();
  }

  void syncTransforms() {
    flush();
    for (Body3D* b : bodies) {
      const Object& o = b->object();
      b->body_->setUserIndex(o.layer());
      uint64_t v = chainVersion(o);
      if (v == b->syncedVersion_ && o.parent() == b->syncedParent_) continue;
      b->syncedVersion_ = v;
      if (o.parent() != b->syncedParent_) {
        b->syncedParent_ = o.parent();
        // Which bodies it rides on may have changed: its pairs start afresh.
        if (btBroadphaseProxy* proxy = b->body_->getBroadphaseHandle())
          broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
      }
      btTransform pose = worldPose(o);
      btRigidBody* rb = b->body_;
      rb->setWorldTransform(pose);
      rb->setInterpolationWorldTransform(pose);
      if (!b->isKinematic_) rb->activate(true);
      world.updateSingleAabb(rb);
      if (!(o.transform().lossyScale() == b->syncedScale_)) queueBody(*b);
    }
    for (Collider3D* c : colliders) {
      if (!c->inWorld_) continue;
      const Object& o = c->object();
      if (c->staticObject_) c->staticObject_->setUserIndex(o.layer());
      Body3D* b = c->body_.get();
      uint64_t v = b ? chainVersion(o, &b->object()) : chainVersion(o);
      if (v == c->placedVersion_) continue;
      c->placedVersion_ = v;
      if (!b && c->staticObject_ && o.transform().lossyScale() == c->placedScale_) {
        c->staticObject_->setWorldTransform(staticPose(*c));
        world.updateSingleAabb(c->staticObject_);
      } else {
        queueCollider(*c);
      }
    }
    flush();
  }

  static void writePose(Body3D& b) {
    const btTransform& x = b.body_->getWorldTransform();
    Transform& t = b.object().transform();
    Vec3 p = fromBt(x.getOrigin());
    Quat q = fromBt(x.getRotation());
    if (!b.object().parent()) {
      if (!(t.localPosition() == p)) t.setLocalPosition(p);
      if (!(t.localRotation() == q)) t.setLocalRotation(q);
    } else {
      t.setPosition(p);
      t.setRotation(q);
    }
  }

  void writeBack() {
    nested.clear();
    for (Body3D* b : bodies) {
      Object& o = b->object();
      if (o.parent()) {
        int depth = 0;
        for (const Object* p = o.parent(); p; p = p->parent()) ++depth;
        nested.emplace_back(depth, b);
        continue;
      }
      if (!b->isKinematic_ && b->body_->isActive()) writePose(*b);
      b->syncedVersion_ = o.transform().version();
      b->syncedParent_ = nullptr;
    }
    if (nested.empty()) return;
    std::sort(nested.begin(), nested.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (auto& [depth, b] : nested)
      if (!b->isKinematic_) writePose(*b);
    for (auto& [depth, b] : nested) {
      uint64_t v = chainVersion(b->object());
      // A kinematic child carried by a parent that just moved goes along now.
      if (b->isKinematic_ && (v != b->syncedVersion_ || b->object().parent() != b->syncedParent_)) {
        btTransform pose = worldPose(b->object());
        b->body_->setWorldTransform(pose);
        b->body_->setInterpolationWorldTransform(pose);
        world.updateSingleAabb(b->body_);
      }
      b->syncedVersion_ = v;
      b->syncedParent_ = b->object().parent();
    }
  }

  void step(float dt) {
    syncTransforms();
    world.stepSimulation(dt, 0);
    writeBack();
    contacts.findStarts(dispatcher);
    contacts.dispatch();
  }
};

namespace {
// Bullet's blocks come from our pool from the program's start (and at the
// latest from before a world's first one).
const bool kBulletPooled = (bullet_memory::install(), true);

std::unique_ptr<Physics3DImpl> makeImpl(Physics3D& owner, Engine& e) {
  (void)kBulletPooled;
  bullet_memory::install();
  return std::make_unique<Physics3DImpl>(owner, loadCollisionMatrix(e));
}
}  // namespace

Physics3D::Physics3D(Engine& e) : Subsystem(e), impl_(makeImpl(*this, e)) {}

Physics3D::~Physics3D() {
  for (Body3D* b : impl_->bodies) {
    impl_->world.removeRigidBody(b->body_);
    delete b->body_;
    freeShell(b->compound_);
    b->body_ = nullptr;
    b->compound_ = nullptr;
    b->world_ = nullptr;
    b->slot_ = SIZE_MAX;
  }
  for (Collider3D* c : impl_->colliders) {
    impl_->removeStatic(*c);
    c->world_ = nullptr;
    c->inWorld_ = false;
    c->slot_ = SIZE_MAX;
  }
}

Vec3 Physics3D::gravity() const { return fromBt(impl_->world.getGravity()); }
void Physics3D::setGravity(Vec3 g) {
  impl_->world.setGravity(toBt(g));
  for (Body3D* b : impl_->bodies)
    if (b->useGravity_) b->body_->setGravity(toBt(g));
}

const CollisionMatrix& Physics3D::collisionMatrix() const { return impl_->matrix; }

void Physics3D::ignoreLayerCollision(int a, int b, bool ignore) {
  impl_->matrix.setIgnore(a, b, ignore);
  if (ignore) impl_->dropIgnoredPairs();
}

void Physics3D::syncTransforms() { impl_->syncTransforms(); }
void Physics3D::fixedStep(float dt) { impl_->step(dt); }
btDiscreteDynamicsWorld& Physics3D::nativeWorld() { return impl_->world; }

namespace {
struct NearestRay : btCollisionWorld::ClosestRayResultCallback {
  LayerMask mask;
  Collider3D* collider = nullptr;
  NearestRay(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
    Collider3D* c = colliderAt(r.m_collisionObject, index);
    if (!c || !mask.contains(c->object().layer())) return m_closestHitFraction;
    btScalar f = ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    collider = c;
    return f;
  }
};
}  // namespace

bool Physics3D::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit3D& hit, LayerMask layerMask) {
  Vec3 d = direction.normalized();
  if (d == Vec3{} || !(maxDistance > 0)) return false;
  impl_->syncTransforms();
  btVector3 from = toBt(origin), to = toBt(origin + d * maxDistance);
  NearestRay cb(from, to);
  cb.mask = layerMask;
  // The precise cast against convex shapes: the default one is off by
  // centimetres at archery distances.
  cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.collider) return false;
  hit.point = fromBt(cb.m_hitPointWorld);
  hit.normal = fromBt(cb.m_hitNormalWorld).normalized();
  hit.distance = cb.m_closestHitFraction * maxDistance;
  hit.collider = cb.collider;
  return true;
}

void Physics3D::addBody(Body3D& b) {
  if (b.body_) return;
  Physics3DImpl& w = *impl_;
  if (btRigidBody* rb = b.keptBody_) {
    // The body it had before, made again as a new one would start: at rest,
    // awake, with nothing left over from its last time in the world.
    b.keptBody_ = nullptr;
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->clearForces();
    rb->setPushVelocity(btVector3(0, 0, 0));
    rb->setTurnVelocity(btVector3(0, 0, 0));
    rb->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rb->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    rb->setHitFraction(1);
    rb->setIslandTag(-1);
    rb->setCompanionId(-1);
    rb->forceActivationState(ACTIVE_TAG);
    rb->setDeactivationTime(0);
    b.body_ = rb;
  } else {
    if (!b.compound_) b.compound_ = new btCompoundShape();
    btRigidBody::btRigidBodyConstructionInfo info(b.isKinematic_ ? 0 : std::max(b.mass_, 1e-4f), nullptr, b.compound_);
    b.body_ = new btRigidBody(info);
    b.body_->setUserPointer(&b);
  }
  btTransform pose = worldPose(b.object());
  b.body_->setWorldTransform(pose);
  b.body_->setInterpolationWorldTransform(pose);
  b.world_ = this;
  slotPush(w.bodies, b, &Body3D::slot_);
  b.syncedVersion_ = chainVersion(b.object());
  b.syncedParent_ = b.object().parent();
  w.setMass(b);
  b.body_->setLinearVelocity(toBt(b.pendingVelocity_));
  // It enters Bullet's world once its shape is made, at the next flush.
  // The colliders below it that had another home come over.
  forEachInChildren<Collider3D>(b.object(), [&](Collider3D& c) {
    if (c.world_) w.queueCollider(c);
  });
  w.queueBody(b);
}

void Physics3D::removeBody(Body3D& b) {
  if (!b.body_) return;
  Physics3DImpl& w = *impl_;
  // A body taken out of the world (its object switched off, say to go back
  // to a pool) starts again at rest.
  b.pendingVelocity_ = {};
  w.world.removeRigidBody(b.body_);
  // Kept for the next switch-on (a pooled arrow is switched on again and
  // again); its colliders keep their shapes.
  // It lets go of its colliders' shapes, which may go before it comes back.
  stripCompound(b.compound_);
  b.body_->setCollisionShape(b.compound_);
  b.keptBody_ = b.body_;
  b.body_ = nullptr;
  slotErase(w.bodies, b, &Body3D::slot_);
  b.world_ = nullptr;
  b.queued_ = false;
  // Its colliders find a new home; pairs with them end.
  for (Collider3D* c : w.colliders)
    if (c->body_.get() == &b) {
      c->body_.reset();
      c->inWorld_ = false;
      if (c->isActiveAndEnabled()) w.queueCollider(*c);
    }
  w.contacts.forgetHomeless();
}

void Physics3D::bodyChanged(Body3D& b) {
  btRigidBody* rb = b.body_;
  if (!rb) return;
  Physics3DImpl& w = *impl_;
  w.setMass(b);
  // Not yet in Bullet's world (it enters at the next flush) it has nothing more to change.
  btBroadphaseProxy* proxy = rb->getBroadphaseHandle();
  if (!proxy) return;
  w.world.setMoving(rb, !rb->isStaticObject());
  // Its pairs start afresh, as they would for a body that has just entered.
  w.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &w.dispatcher);
}

void Physics3D::addCollider(Collider3D& c) {
  Physics3DImpl& w = *impl_;
  if (c.slot_ == SIZE_MAX) slotPush(w.colliders, c, &Collider3D::slot_);
  c.world_ = this;
  w.queueCollider(c);
}

void Physics3D::removeCollider(Collider3D& c) {
  Physics3DImpl& w = *impl_;
  w.detach(c);
  c.queued_ = false;
  w.contacts.forget(c);
  slotErase(w.colliders, c, &Collider3D::slot_);
  c.world_ = nullptr;
  // The body drops the shape before the collider goes.
  w.flush();
}

void Physics3D::colliderChanged(Collider3D& c) { impl_->queueCollider(c); }

namespace {
const SubsystemRegistration kPhysics3D("Physics3D", [](Engine& e) { return std::make_unique<Physics3D>(e); });
}  // namespace

}  // namespace engine
