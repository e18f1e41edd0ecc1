// A 3D rigid body (Bullet): one per scene object, its shape made of
// the colliders below it. Units are metres, kilograms and degrees.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

class btRigidBody;
class btCollisionShape;

namespace engine {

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
// Switched off, or made kinematic, it starts again at rest.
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

  // Linear velocity in m/s; angular velocity in degrees/s about each axis.
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 degreesPerSecond);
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

  bool isKinematic_ = false;
  bool useGravity_ = true;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;

  btRigidBody* body_ = nullptr;           // the Bullet body while it is in the world
  btRigidBody* keptBody_ = nullptr;       // the same body kept while switched off, taken up again on the next switch-on
  btCollisionShape* compound_ = nullptr;  // owned; holds the colliders' shapes, which they own
  Physics3D* world_ = nullptr;
  Vec3 pendingVelocity_;  // velocity set before the body entered the world
  uint64_t syncedVersion_ = 0;
  const Object* syncedParent_ = nullptr;
  Vec3 syncedScale_{1, 1, 1};
  bool queued_ = false;
  size_t slot_ = SIZE_MAX;
};

}  // namespace engine
