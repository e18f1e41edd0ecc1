// The 3D physics layer on Bullet (used by the archery scenes): bodies with a
// kinematic switch, box, sphere and capsule colliders, collision-entered
// hooks on both objects, and ray casts. A body or collider switched off, or
// made kinematic, starts again at rest. Hooks run after the step, to enabled
// components of both objects (and of the body's object for a child's collider).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

class btRigidBody;
class btCollisionObject;
class btCollisionShape;
class btDiscreteDynamicsWorld;

namespace engine {

class Body3D;
class Collider3D;
class Physics3D;
struct Physics3DImpl;

// How addForce treats its vector.
enum class ForceMode3D {
  Force,           // continuous, mass-dependent
  Impulse,         // at once, mass-dependent
  VelocityChange,  // at once, independent of mass
  Acceleration,    // continuous, independent of mass
};

// A rigid body. A kinematic body follows its transform (code moves it) and
// pushes others; a dynamic one is moved by the world and moves its object.
class Body3D : public Component {
public:
  ~Body3D() override;
  bool isKinematic() const { return isKinematic_; }
  void setIsKinematic(bool on);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  float mass() const { return mass_; }
  void setMass(float kg);
  float drag() const { return drag_; }
  void setDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);

  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians/s
  void setAngularVelocity(Vec3 w);
  void addForce(Vec3 f, ForceMode3D mode = ForceMode3D::Force);
  // A change of velocity at once, whatever the mass.
  void addVelocityChange(Vec3 dv) { addForce(dv, ForceMode3D::VelocityChange); }
  void addImpulse(Vec3 j) { addForce(j, ForceMode3D::Impulse); }

  bool isSleeping() const;
  void wakeUp();
  btRigidBody* nativeBody() const { return body_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  template <class T> static void describe(T& t);

private:
  friend class Physics3D;
  friend struct Physics3DImpl;
  friend class Collider3D;

  bool isKinematic_ = false;
  bool useGravity_ = true;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;

  btRigidBody* body_ = nullptr;
  btCollisionShape* compound_ = nullptr;  // the colliders' shapes, owned
  Physics3D* world_ = nullptr;
  Vec3 pendingVelocity_;  // velocity set before the body entered the world
  uint64_t syncedVersion_ = 0;
  const Object* syncedParent_ = nullptr;
  Vec3 syncedScale_{1, 1, 1};
  bool queued_ = false;
  size_t slot_ = SIZE_MAX;
};

// Base of the 3D colliders: a shape centred at `center` on this object,
// part of the nearest Body3D up the hierarchy (static without one).
class Collider3D : public Component {
public:
  ~Collider3D() override;
  Vec3 center() const { return center_; }
  void setCenter(Vec3 c);
  Body3D* attachedBody() const { return body_.get(); }
  bool inWorld() const { return inWorld_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

protected:
  void shapeChanged();
  // The shape at the collider object's own scale (centre not applied).
  virtual std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const = 0;

  template <class D, class B> static void describeBase(B& t);

private:
  friend class Physics3D;
  friend struct Physics3DImpl;
  Vec3 center_;
  Physics3D* world_ = nullptr;
  Handle<Body3D> body_;
  btCollisionObject* staticObject_ = nullptr;  // when no body carries it
  btCollisionShape* staticShape_ = nullptr;    // its shape, owned
  bool inWorld_ = false;
  uint64_t placedVersion_ = 0;
  Vec3 placedScale_{1, 1, 1};
  bool queued_ = false;
  size_t slot_ = SIZE_MAX;
};

class BoxCollider3D : public Collider3D {
public:
  Vec3 size() const { return size_; }
  void setSize(Vec3 s);
  template <class T> static void describe(T& t);

protected:
  std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;

private:
  Vec3 size_{1, 1, 1};
};

class SphereCollider3D : public Collider3D {
public:
  float radius() const { return radius_; }
  void setRadius(float r);
  template <class T> static void describe(T& t);

protected:
  std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;

private:
  float radius_ = 0.5f;
};

// `height` is the whole length along `direction` (0 = x, 1 = y, 2 = z), caps included.
class CapsuleCollider3D : public Collider3D {
public:
  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  int direction() const { return direction_; }
  void setDirection(int axis);
  template <class T> static void describe(T& t);

protected:
  std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;

private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// Where a ray struck.
struct RaycastHit3D {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Collider3D* collider = nullptr;
  Object* object() const { return collider ? &collider->object() : nullptr; }
  Transform* transform() const { return collider ? &collider->transform() : nullptr; }
  Body3D* body() const { return collider ? collider->attachedBody() : nullptr; }
};

// The 3D physics world of an engine.
class Physics3D : public Subsystem {
public:
  explicit Physics3D(Engine& e);
  ~Physics3D() override;

  Vec3 gravity() const;
  void setGravity(Vec3 g);

  // The nearest collider that the ray from `origin` along `direction` meets
  // within `maxDistance`; fills `hit` and returns true, or returns false.
  // `layerMask` filters by the collider object's layer.
  bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit3D& hit,
               LayerMask layerMask = LayerMask{0xffffffffu});

  void syncTransforms();
  void fixedStep(float dt) override;

  btDiscreteDynamicsWorld& nativeWorld();

  // ---- internal: used by the components
  void addBody(Body3D& b);
  void removeBody(Body3D& b);
  void bodyChanged(Body3D& b);
  void addCollider(Collider3D& c);
  void removeCollider(Collider3D& c);
  void colliderChanged(Collider3D& c);

private:
  friend struct Physics3DImpl;
  std::unique_ptr<Physics3DImpl> impl_;
};

}  // namespace engine
