// The 3D physics world on Bullet. Each Body3D is one Bullet rigid body whose
// shape is a compound of the colliders below it; colliders without a body are
// static collision objects. Kinematic bodies follow their transforms, dynamic
// ones move their objects. Collision starts are found by comparing the
// touching pairs after each step with those of the step before, and are
// delivered after the step through handles.
#include "engine/physics/physics3d.h"

#include <algorithm>
#include <unordered_set>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/log.h"
#include "engine/physics/physics_shared.h"

namespace engine {

namespace {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

using namespace physics_detail;
using PairKey = ColliderPair<Collider3D>;
using PairHash = ColliderPairHash<Collider3D>;

// Holds position and rotation only. Scale is left out here because shapeFor works it into the
// shape's size and offset.
btTransform worldPose(const Object& o) {
  const Transform& t = o.transform();
  return btTransform(toBt(t.rotation()), toBt(t.position()));
}

Vec3 absScale(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

// Which collider of a collision object a child index names.
Collider3D* colliderAt(const btCollisionObject* o, int index) {
  const btCollisionShape* s = o->getCollisionShape();
  if (s && s->isCompound()) {
    auto* c = static_cast<const btCompoundShape*>(s);
    // An index outside the children, such as Bullet's -1 for no named part, falls back to child 0.
    // An empty compound has no child 0 either, so the count is tested before getChildShape is
    // called.
    if (index < 0 || index >= c->getNumChildShapes()) index = 0;
    if (c->getNumChildShapes() == 0) return nullptr;
    return static_cast<Collider3D*>(const_cast<btCompoundShape*>(c)->getChildShape(index)->getUserPointer());
  }
  return static_cast<Collider3D*>(s ? s->getUserPointer() : nullptr);
}

}  // namespace

struct Physics3DImpl {
  Physics3D& owner;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // The world keeps pointers to the four members above it, so they must be declared before it:
  // members are built in this order and destroyed in reverse.
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<Body3D*> bodies;
  std::vector<Collider3D*> colliders;
  std::vector<Handle<Body3D>> dirtyBodies;
  std::vector<Handle<Collider3D>> dirtyColliders;
  // Lets flush return at once when nothing waits; the queue functions set it whenever they add an
  // entry.
  bool anyDirty = false;
  // Pairs in contact after the last step. The keys are raw addresses, so removeCollider erases a
  // collider's pairs before it can be destroyed.
  std::unordered_set<PairKey, PairHash> touching;
  struct Event {
    Handle<Collider3D> a, b;
    Vec3 point;
  };
  std::vector<Event> events;
  bool dispatching = false;
  // Scratch list of writeBack, with the depth of each body below its root. It is a member so that
  // its storage is reused from step to step.
  std::vector<std::pair<int, Body3D*>> nested;

  explicit Physics3DImpl(Physics3D& o) : owner(o) { world.setGravity(btVector3(0, -9.81f, 0)); }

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

  // The object leaves the world before it is deleted, because Bullet keeps raw pointers to it, and
  // its shape goes after it. A collider without a static object is left as it is.
  void removeStatic(Collider3D& c) {
    if (c.staticObject_) {
      world.removeCollisionObject(c.staticObject_);
      delete c.staticObject_;
      freeCompound(c.staticShape_);
      c.staticObject_ = nullptr;
      c.staticShape_ = nullptr;
    }
  }

  // Takes a collider out of wherever it is.
  void detach(Collider3D& c) {
    removeStatic(c);
    // The body is queued while body_ still names it. Its compound holds this collider's shape
    // until buildBody makes a new one without it.
    if (Body3D* b = c.body_.get()) queueBody(*b);
    c.body_.reset();
    c.inWorld_ = false;
  }

  // Makes a compound with one child, placed relative to frame. Sizes use the absolute scale, while
  // the centre keeps the sign, so a mirrored object mirrors its offset. With no rotation, frame at
  // x = 10, the object at x = 12, centre x = 1 and scale 2, the child sits at x = 2 + 1 * 2 = 4.
  // Returns null when makeShape gives no shape.
  std::unique_ptr<btCompoundShape> shapeFor(Collider3D& c, const btTransform& frame) {
    Vec3 scale = absScale(c.object().transform().lossyScale());
    std::unique_ptr<btCollisionShape> s = c.makeShape(scale);
    if (!s) return nullptr;
    // colliderAt reads this pointer to get from a contact or ray hit back to the collider.
    s->setUserPointer(&c);
    btTransform local = frame.inverse() * worldPose(c.object());
    local.setOrigin(local.getOrigin() + local.getBasis() * toBt(c.center().scaled(c.object().transform().lossyScale())));
    auto compound = std::make_unique<btCompoundShape>();
    compound->addChildShape(local, s.release());
    return compound;
  }

  // A Bullet compound does not own its children, so they are freed here. Going from the last index
  // down keeps the remaining indices valid, because removal moves the last child into the gap.
  static void freeCompound(btCollisionShape* s) {
    if (!s) return;
    if (s->isCompound()) {
      auto* c = static_cast<btCompoundShape*>(s);
      for (int i = c->getNumChildShapes() - 1; i >= 0; --i) {
        btCollisionShape* child = c->getChildShape(i);
        c->removeChildShapeByIndex(i);
        freeCompound(child);
      }
    }
    delete s;
  }

  // Gives a collider without a body its own collision object. The frame is the object's own pose,
  // so a later move needs just a new world transform, while a new scale needs a new shape.
  void placeStatic(Collider3D& c) {
    removeStatic(c);
    btTransform frame = worldPose(c.object());
    auto compound = shapeFor(c, frame);
    if (!compound) return;
    c.staticShape_ = compound.release();
    c.staticObject_ = new btCollisionObject();
    c.staticObject_->setCollisionShape(c.staticShape_);
    c.staticObject_->setWorldTransform(frame);
    c.staticObject_->setUserPointer(&c);
    world.addCollisionObject(c.staticObject_);
    c.inWorld_ = true;
  }

  // Finds the collider's home again from nothing: out of the old body or static object first, then
  // into the nearest body above or a static object. A disabled collider stops after the first half
  // and stays out of the world.
  void buildCollider(Collider3D& c) {
    detach(c);
    Object& o = c.object();
    c.placedVersion_ = chainVersion(o);
    c.placedScale_ = o.transform().lossyScale();
    if (!c.isActiveAndEnabled()) return;
    if (Body3D* b = nearestBody<Body3D>(o)) {
      c.body_.reset(b);
      // Below a body, the count stops short of the body's object: moving the body carries the
      // shape along, so just a change between the two calls for a rebuild. A collider on the
      // body's own object gets 0 here.
      c.placedVersion_ = chainVersion(o, &b->object());
      c.inWorld_ = true;
      queueBody(*b);
    } else {
      placeStatic(c);
    }
  }

  // Brings mass, flags, gravity and damping in line with the component's settings. Call it while
  // the body is out of the world, since addRigidBody picks the collision group and the gravity
  // from these flags.
  void setMass(Body3D& b) {
    btRigidBody* rb = b.body_;
    if (b.isKinematic_) {
      rb->setMassProps(0, btVector3(0, 0, 0));
      rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      // A kinematic body is moved from outside, so it must not fall asleep.
      rb->setActivationState(DISABLE_DEACTIVATION);
    } else {
      btVector3 inertia(0, 0, 0);
      // Bullet takes a mass of zero to mean static, so a dynamic body keeps at least this much.
      float m = std::max(b.mass_, 1e-4f);
      auto* shape = static_cast<btCompoundShape*>(rb->getCollisionShape());
      if (shape && shape->getNumChildShapes() > 0) shape->calculateLocalInertia(m, inertia);
      else inertia = btVector3(m, m, m) * 0.1f;
      rb->setMassProps(m, inertia);
      rb->setCollisionFlags(rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      // setActivationState cannot leave DISABLE_DEACTIVATION; the forced variant can. Without it a
      // body that was once kinematic would stay awake for good.
      if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
      rb->activate(true);
    }
    // The world hands its gravity to bodies it takes in unless told not to.
    if (b.useGravity_) rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Comes after setMassProps because Bullet stores gravity as a force, multiplied by the mass it
    // has at this moment.
    rb->setGravity(b.useGravity_ ? world.getGravity() : btVector3(0, 0, 0));
    rb->setDamping(b.drag_, b.angularDrag_);
    rb->updateInertiaTensor();
  }

  // Rebuilds a body's compound from the colliders that belong to it.
  void buildBody(Body3D& b) {
    btRigidBody* rb = b.body_;
    if (!rb) return;
    // Out of the world while shape and mass change, so that the broadphase box and contact pairs
    // of the old shape go with it; addRigidBody below enters it afresh.
    world.removeRigidBody(rb);
    // Where the object stands: a code move may not have reached the body yet.
    btTransform frame = worldPose(b.object());
    auto* compound = new btCompoundShape();
    for (Collider3D* c : colliders) {
      if (c->body_.get() != &b || !c->isActiveAndEnabled()) continue;
      auto part = shapeFor(*c, frame);
      if (!part) continue;
      // The child moves from the temporary compound into the body's. It is taken out of part
      // first, and part then deletes just itself at the end of the turn.
      btTransform local = part->getChildTransform(0);
      btCollisionShape* s = part->getChildShape(0);
      part->removeChildShapeByIndex(0);
      compound->addChildShape(local, s);
    }
    btCollisionShape* old = b.compound_;
    rb->setCollisionShape(compound);
    b.compound_ = compound;
    // Freed after setCollisionShape, so the body does not point at a deleted shape.
    freeCompound(old);
    setMass(b);
    world.addRigidBody(rb);
    b.syncedScale_ = b.object().transform().lossyScale();
  }

  void flush() {
    if (!anyDirty) return;
    anyDirty = false;
    // Colliders go first, since buildCollider queues the bodies it takes from or adds to. Several
    // colliders that change under one body then cost a single rebuild.
    drain(dirtyColliders, &Collider3D::queued_, [&](Collider3D& c) { buildCollider(c); });
    drain(dirtyBodies, &Body3D::queued_, [&](Body3D& b) { buildBody(b); });
  }

  // Carries moves made by code into Bullet before a step or ray cast. The first flush gives new
  // components a home, and the last one builds what the two loops found to be out of date.
  void syncTransforms() {
    flush();
    for (Body3D* b : bodies) {
      const Object& o = b->object();
      uint64_t v = chainVersion(o);
      // The parent is compared too, because the version is a sum: moving an object from a parent
      // at version 4 to another at version 4 leaves it equal.
      if (v == b->syncedVersion_ && o.parent() == b->syncedParent_) continue;
      b->syncedVersion_ = v;
      b->syncedParent_ = o.parent();
      btTransform pose = worldPose(o);
      btRigidBody* rb = b->body_;
      rb->setWorldTransform(pose);
      rb->setInterpolationWorldTransform(pose);
      if (!b->isKinematic_) rb->activate(true);
      world.updateSingleAabb(rb);
      // A moved body needs just its new pose, but scale is part of the child shapes, so a new
      // scale means a rebuild.
      if (!(o.transform().lossyScale() == b->syncedScale_)) queueBody(*b);
    }
    for (Collider3D* c : colliders) {
      if (!c->inWorld_) continue;
      const Object& o = c->object();
      Body3D* b = c->body_.get();
      uint64_t v = b ? chainVersion(o, &b->object()) : chainVersion(o);
      if (v == c->placedVersion_) continue;
      c->placedVersion_ = v;
      // The cheap path holds for a static collider whose scale is as it was when placed.
      // Otherwise, the shape or its place inside a body is stale and it is queued.
      if (!b && c->staticObject_ && o.transform().lossyScale() == c->placedScale_) {
        c->staticObject_->setWorldTransform(worldPose(o));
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
      // A root's local pose is its world pose, so it can be compared directly and written just
      // when it differs.
      if (!(t.localPosition() == p)) t.setLocalPosition(p);
      if (!(t.localRotation() == q)) t.setLocalRotation(q);
    } else {
      t.setPosition(p);
      t.setRotation(q);
    }
  }

  // Copies the simulated poses to the objects and records the resulting versions, so that the next
  // syncTransforms does not take these writes for moves made by code. Roots are finished at once;
  // bodies below another object wait until the roots stand.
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
    // Shallow bodies first: writing a parent moves its children along, so a child's world pose
    // must be set after the parent's.
    std::sort(nested.begin(), nested.end(), [](auto& x, auto& y) { return x.first < y.first; });
    // Sleeping bodies are written as well, unlike the roots, because a parent that moved would
    // otherwise drag the object away from its body.
    for (auto& [depth, b] : nested)
      if (!b->isKinematic_) writePose(*b);
    for (auto& [depth, b] : nested) {
      // Read after the whole loop above, since a pose written later in that loop could still
      // change the version of this chain.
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

  void findStarts() {
    std::unordered_set<PairKey, PairHash> now;
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        // Bullet keeps points for shapes that are near but apart. Those with a gap above 0.01 are
        // not counted as touching: 0.005 or a negative distance, meaning overlap, passes.
        if (pt.getDistance() > 0.01f) continue;
        Collider3D* a = colliderAt(m->getBody0(), pt.m_index0);
        Collider3D* b = colliderAt(m->getBody1(), pt.m_index1);
        if (!a || !b || a == b) continue;
        PairKey key{std::min(a, b), std::max(a, b)};
        // A pair can have several points and manifolds. The first that passes stands for the pair,
        // so one start gives one event.
        if (!now.insert(key).second) continue;
        if (!touching.count(key)) {
          Vec3 p = fromBt(pt.getPositionWorldOnB());
          events.push_back(Event{Handle<Collider3D>(const_cast<Collider3D*>(key.a)), Handle<Collider3D>(const_cast<Collider3D*>(key.b)), p});
        }
      }
    }
    // Pairs that parted are absent from the new set, so they count as a start when they meet
    // again.
    touching.swap(now);
  }

  static void tell(Object& target, const Contact3D& c) {
    const auto& comps = target.components();
    // Walks by index and reads the size each turn, because a callback may add components to the
    // object.
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* comp = comps[i].get();
      if (!comp->isActiveAndEnabled()) continue;
      if (Engine* e = target.engine()) e->guard(*comp, "onCollisionEnter3D", [&] { comp->onCollisionEnter3D(c); });
      else comp->onCollisionEnter3D(c);
    }
  }

  static void tellSide(Collider3D& own, Collider3D& other, Vec3 point) {
    Contact3D c;
    c.collider = &other;
    c.object = &other.object();
    c.point = point;
    Body3D* body = own.attachedBody();
    // Empty when the body sits on the collider's own object, which would otherwise be told twice.
    // It is a handle because the first tell may destroy the body's object.
    Handle<Object> bodyObject(body && &body->object() != &own.object() ? &body->object() : nullptr);
    tell(own.object(), c);
    if (Object* bo = bodyObject.get()) tell(*bo, c);
  }

  void dispatch() {
    // A step started from inside a callback adds its events to the list and returns here; the loop
    // already running reaches them, as it reads the size each turn.
    if (dispatching) return;
    dispatching = true;
    for (size_t i = 0; i < events.size(); ++i) {
      // A copy, since such a nested step may grow the vector and move its elements.
      Event e = events[i];
      Collider3D* a = e.a.get();
      Collider3D* b = e.b.get();
      if (!a || !b) continue;
      tellSide(*a, *b, e.point);
      // Looked up again: callbacks on the first side may have destroyed either collider.
      a = e.a.get();
      b = e.b.get();
      if (a && b) tellSide(*b, *a, e.point);
    }
    events.clear();
    dispatching = false;
  }

  void step(float dt) {
    syncTransforms();
    // Zero substeps makes Bullet advance once by exactly dt, with no splitting or interpolation.
    // Callbacks come after writeBack and so see the new poses.
    world.stepSimulation(dt, 0);
    writeBack();
    findStarts();
    dispatch();
  }
};

// ---- shapes -------------------------------------------------------------------------

std::unique_ptr<btCollisionShape> BoxCollider3D::makeShape(Vec3 s) const {
  // Bullet wants half extents: size (2, 1, 1) at scale (3, 1, 1) gives (3, 0.5, 0.5). The lower
  // bound keeps a flat box from having no thickness.
  Vec3 h = size_.scaled(s) * 0.5f;
  h = {std::max(h.x, 1e-3f), std::max(h.y, 1e-3f), std::max(h.z, 1e-3f)};
  return std::make_unique<btBoxShape>(toBt(h));
}

std::unique_ptr<btCollisionShape> SphereCollider3D::makeShape(Vec3 s) const {
  // A sphere cannot be stretched, so the largest axis scale sets its radius: 0.5 at scale (1, 2,
  // 1) becomes 1.
  return std::make_unique<btSphereShape>(std::max(radius_ * std::max({s.x, s.y, s.z}), 1e-3f));
}

std::unique_ptr<btCollisionShape> CapsuleCollider3D::makeShape(Vec3 s) const {
  // Axis 0 is x, 2 is z and any other value y. Height follows the scale along the axis, the radius
  // the larger of the other two.
  float along = direction_ == 0 ? s.x : direction_ == 2 ? s.z : s.y;
  float across = direction_ == 0 ? std::max(s.y, s.z) : direction_ == 2 ? std::max(s.x, s.y) : std::max(s.x, s.z);
  float r = std::max(radius_ * across, 1e-3f);
  // Height counts the caps: height 2 with radius 0.5 at scale 1 leaves 1 between them. A height
  // below the diameter gives 0, which is a sphere.
  float cyl = std::max(height_ * along - 2 * r, 0.0f);  // the straight part between the caps
  if (direction_ == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
  if (direction_ == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
  return std::make_unique<btCapsuleShape>(r, cyl);
}

// ---- Body3D -------------------------------------------------------------------------

Body3D::~Body3D() = default;

void Body3D::onEnable() {
  if (auto* p = engine().subsystem<Physics3D>()) p->addBody(*this);
}
void Body3D::onDisable() {
  if (world_) world_->removeBody(*this);
}
void Body3D::onDestroy() {
  if (world_) world_->removeBody(*this);
}

void Body3D::setIsKinematic(bool on) {
  if (on == isKinematic_) return;
  isKinematic_ = on;
  // A kinematic body has no motion of its own to resume later.
  if (on && body_) {
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
  }
  if (body_ && world_) world_->bodyChanged(*this);
}
void Body3D::setUseGravity(bool on) {
  useGravity_ = on;
  if (body_ && world_) world_->bodyChanged(*this);
}
void Body3D::setMass(float kg) {
  mass_ = kg;
  if (body_ && world_) world_->bodyChanged(*this);
}
void Body3D::setDrag(float d) {
  drag_ = d;
  if (body_) body_->setDamping(drag_, angularDrag_);
}
void Body3D::setAngularDrag(float d) {
  angularDrag_ = d;
  if (body_) body_->setDamping(drag_, angularDrag_);
}

// Without a native body, the pending velocity stands in. addBody hands it over, and removeBody
// clears it.
Vec3 Body3D::velocity() const { return body_ ? fromBt(body_->getLinearVelocity()) : pendingVelocity_; }
void Body3D::setVelocity(Vec3 v) {
  if (!body_) {
    pendingVelocity_ = v;
    return;
  }
  body_->setLinearVelocity(toBt(v));
  // Setting zero does not wake a sleeping body, which is at rest anyway.
  if (!isKinematic_ && !(v == Vec3{})) body_->activate(true);
}
Vec3 Body3D::angularVelocity() const { return body_ ? fromBt(body_->getAngularVelocity()) : Vec3{}; }
void Body3D::setAngularVelocity(Vec3 w) {
  if (!body_) return;
  body_->setAngularVelocity(toBt(w));
  if (!isKinematic_) body_->activate(true);
}

void Body3D::addForce(Vec3 f, ForceMode3D mode) {
  if (!body_) {
    if (mode == ForceMode3D::VelocityChange) pendingVelocity_ += f;
    else if (mode == ForceMode3D::Impulse) pendingVelocity_ += f / std::max(mass_, 1e-4f);
    return;
  }
  if (isKinematic_) return;  // the world does not push kinematic bodies
  body_->activate(true);
  switch (mode) {
    case ForceMode3D::Force: body_->applyCentralForce(toBt(f)); break;
    // Scaled by mass because Bullet takes forces: 3 on a mass of 2 is a force of 6. Like a plain
    // force, it lasts for one step.
    case ForceMode3D::Acceleration: body_->applyCentralForce(toBt(f * mass_)); break;
    case ForceMode3D::Impulse: body_->applyCentralImpulse(toBt(f)); break;
    case ForceMode3D::VelocityChange: body_->setLinearVelocity(body_->getLinearVelocity() + toBt(f)); break;
  }
}

bool Body3D::isSleeping() const { return body_ && !body_->isActive(); }
void Body3D::wakeUp() {
  if (body_) body_->activate(true);
}

// ---- Collider3D ---------------------------------------------------------------------

Collider3D::~Collider3D() = default;

void Collider3D::onEnable() {
  if (auto* p = engine().subsystem<Physics3D>()) p->addCollider(*this);
}
void Collider3D::onDisable() {
  if (world_) world_->removeCollider(*this);
}
void Collider3D::onDestroy() {
  if (world_) world_->removeCollider(*this);
}
void Collider3D::shapeChanged() {
  if (world_) world_->colliderChanged(*this);
}
void Collider3D::setCenter(Vec3 c) {
  center_ = c;
  shapeChanged();
}
void BoxCollider3D::setSize(Vec3 s) {
  size_ = s;
  shapeChanged();
}
void SphereCollider3D::setRadius(float r) {
  radius_ = r;
  shapeChanged();
}
void CapsuleCollider3D::setRadius(float r) {
  radius_ = r;
  shapeChanged();
}
void CapsuleCollider3D::setHeight(float h) {
  height_ = h;
  shapeChanged();
}
void CapsuleCollider3D::setDirection(int axis) {
  direction_ = std::clamp(axis, 0, 2);
  shapeChanged();
}

// ---- Physics3D ----------------------------------------------------------------------

Physics3D::Physics3D(Engine& e) : Subsystem(e), impl_(std::make_unique<Physics3DImpl>(*this)) {}

// Components may outlive the world, so their native parts are freed here and world_ is cleared; a
// later onDisable or onDestroy then does nothing.
Physics3D::~Physics3D() {
  for (Body3D* b : impl_->bodies) {
    impl_->world.removeRigidBody(b->body_);
    delete b->body_;
    Physics3DImpl::freeCompound(b->compound_);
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
  // Bullet's world passes new gravity to awake bodies alone, so this loop reaches the sleeping
  // ones too.
  for (Body3D* b : impl_->bodies)
    if (b->useGravity_) b->body_->setGravity(toBt(g));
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
    // Returning the current fraction leaves the search as it was, so a collider outside the mask
    // does not hide those behind it.
    if (!c || !mask.contains(c->object().layer())) return m_closestHitFraction;
    btScalar f = ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    collider = c;
    return f;
  }
};
}  // namespace

bool Physics3D::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit3D& hit, LayerMask layerMask) {
  Vec3 d = direction.normalized();
  // Written as a negation so that NaN is refused too. On a false return hit is left untouched.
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
  // The fraction runs from 0 at the origin to 1 at the far end: 0.25 of 40 is 10.
  hit.distance = cb.m_closestHitFraction * maxDistance;
  hit.collider = cb.collider;
  return true;
}

void Physics3D::addBody(Body3D& b) {
  if (b.body_) return;
  Physics3DImpl& w = *impl_;
  auto* compound = new btCompoundShape();
  // No motion state is given, so poses are exchanged directly through syncTransforms and
  // writeBack. The compound starts empty and is filled at the next flush.
  btRigidBody::btRigidBodyConstructionInfo info(b.isKinematic_ ? 0 : std::max(b.mass_, 1e-4f), nullptr, compound);
  b.body_ = new btRigidBody(info);
  b.compound_ = compound;
  b.body_->setUserPointer(&b);
  btTransform pose = worldPose(b.object());
  b.body_->setWorldTransform(pose);
  b.body_->setInterpolationWorldTransform(pose);
  b.world_ = this;
  slotPush(w.bodies, b, &Body3D::slot_);
  b.syncedVersion_ = chainVersion(b.object());
  b.syncedParent_ = b.object().parent();
  w.setMass(b);
  b.body_->setLinearVelocity(toBt(b.pendingVelocity_));
  w.world.addRigidBody(b.body_);
  // The colliders below it that had another home come over.
  for (Collider3D* c : b.object().getComponentsInChildren<Collider3D>())
    if (c->world_) w.queueCollider(*c);
  w.queueBody(b);
}

void Physics3D::removeBody(Body3D& b) {
  if (!b.body_) return;
  Physics3DImpl& w = *impl_;
  // A body taken out of the world (its object switched off, say to go back
  // to a pool) starts again at rest.
  b.pendingVelocity_ = {};
  w.world.removeRigidBody(b.body_);
  delete b.body_;
  Physics3DImpl::freeCompound(b.compound_);
  b.body_ = nullptr;
  b.compound_ = nullptr;
  slotErase(w.bodies, b, &Body3D::slot_);
  b.world_ = nullptr;
  // The waiting list may still hold a handle to this body; with the flag down, drain passes over
  // it.
  b.queued_ = false;
  // Its colliders find a new home; pairs with them end.
  for (Collider3D* c : w.colliders)
    if (c->body_.get() == &b) {
      c->body_.reset();
      c->inWorld_ = false;
      if (c->isActiveAndEnabled()) w.queueCollider(*c);
    }
  // A collider with neither body nor place in the world was just set loose above. Its pairs go, so
  // that touching again from its new home counts as a start.
  for (auto it = w.touching.begin(); it != w.touching.end();)
    it = (it->a->attachedBody() == nullptr && !it->a->inWorld()) || (it->b->attachedBody() == nullptr && !it->b->inWorld())
             ? w.touching.erase(it)
             : std::next(it);
}

void Physics3D::bodyChanged(Body3D& b) {
  if (!b.body_) return;
  Physics3DImpl& w = *impl_;
  // Taken out and put back because Bullet sorts a body into the static or dynamic group when it is
  // added; changing flags in place would leave the old group.
  w.world.removeRigidBody(b.body_);
  w.setMass(b);
  w.world.addRigidBody(b.body_);
}

void Physics3D::addCollider(Collider3D& c) {
  Physics3DImpl& w = *impl_;
  if (c.slot_ == SIZE_MAX) slotPush(w.colliders, c, &Collider3D::slot_);
  c.world_ = this;
  w.queueCollider(c);
}

void Physics3D::removeCollider(Collider3D& c) {
  Physics3DImpl& w = *impl_;
  // Detaching queues the body, and the flush at the end rebuilds it now, not at the next step: the
  // old shape's user pointer still names this collider.
  w.detach(c);
  c.queued_ = false;
  for (auto it = w.touching.begin(); it != w.touching.end();)
    it = (it->a == &c || it->b == &c) ? w.touching.erase(it) : std::next(it);
  slotErase(w.colliders, c, &Collider3D::slot_);
  c.world_ = nullptr;
  // The body drops the shape before the collider goes.
  w.flush();
}

void Physics3D::colliderChanged(Collider3D& c) { impl_->queueCollider(c); }

// ---- content ------------------------------------------------------------------------

template <class T>
void Body3D::describe(T& t) {
  t.field("isKinematic", &Body3D::isKinematic_)
      .field("useGravity", &Body3D::useGravity_)
      .field("mass", &Body3D::mass_)
      .field("drag", &Body3D::drag_)
      .field("angularDrag", &Body3D::angularDrag_)
      .field("velocity", &Body3D::pendingVelocity_);
}
template <class D, class B>
void Collider3D::describeBase(B& t) {
  // The base class member is cast to a member of D, so that the field can be listed as one of the
  // concrete collider's own.
  t.field("center", static_cast<Vec3 D::*>(&Collider3D::center_));
}
template <class T>
void BoxCollider3D::describe(T& t) {
  Collider3D::describeBase<BoxCollider3D>(t);
  t.field("size", &BoxCollider3D::size_);
}
template <class T>
void SphereCollider3D::describe(T& t) {
  Collider3D::describeBase<SphereCollider3D>(t);
  t.field("radius", &SphereCollider3D::radius_);
}
template <class T>
void CapsuleCollider3D::describe(T& t) {
  Collider3D::describeBase<CapsuleCollider3D>(t);
  t.field("radius", &CapsuleCollider3D::radius_).field("height", &CapsuleCollider3D::height_).field("direction", &CapsuleCollider3D::direction_);
}

namespace {
// The lambdas are generic because describe is a template, made for whatever type of t is passed
// in.
const Registration<Body3D> kBody3D("Body3D", [](auto& t) { Body3D::describe(t); });
const Registration<BoxCollider3D> kBox3D("BoxCollider3D", [](auto& t) { BoxCollider3D::describe(t); });
const Registration<SphereCollider3D> kSphere3D("SphereCollider3D", [](auto& t) { SphereCollider3D::describe(t); });
const Registration<CapsuleCollider3D> kCapsule3D("CapsuleCollider3D", [](auto& t) { CapsuleCollider3D::describe(t); });
const SubsystemRegistration kPhysics3D("Physics3D", [](Engine& e) { return std::make_unique<Physics3D>(e); });
}  // namespace

}  // namespace engine
