// A 2D rigid body: the Box2D body of a scene object, with the colliders on
// it and on its children (down to the next body). Poses and velocities are in
// metres and degrees.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

class b2Body;

namespace engine {

class Physics2D;
struct Physics2DImpl;

enum class BodyType2D { Dynamic, Kinematic, Static };

// How addForce treats its vector: a force over the step, or an impulse now.
enum class ForceMode2D { Force, Impulse };

// A rigid body. Colliders on this object and on its children (down to the
// next body) belong to it; colliders with no body above them are static.
class Body2D : public Component {
public:
  BodyType2D bodyType() const { return bodyType_; }
  void setBodyType(BodyType2D t);
  bool isKinematic() const { return bodyType_ == BodyType2D::Kinematic; }

  // Linear velocity in m/s; angular velocity in degrees/s.
  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  float angularVelocity() const;
  void setAngularVelocity(float degreesPerSecond);

  void addForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void addImpulse(Vec2 impulse) { addForce(impulse, ForceMode2D::Impulse); }
  void addTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  // Carried out by the next physics step: a kinematic body gets the velocity
  // that takes it there in that step (then stops); others are placed there.
  void movePosition(Vec2 worldPosition);
  void moveRotation(float degrees);

  // The body's pose as the physics world sees it.
  Vec2 position() const;
  float rotation() const;  // degrees

  // Off: the body stops, stays where it is and its colliders leave every
  // contact until it is switched on again.
  bool simulated() const { return simulated_; }
  void setSimulated(bool on);

  bool freezeRotation() const { return freezeRotation_; }
  void setFreezeRotation(bool on);
  float gravityScale() const { return gravityScale_; }
  void setGravityScale(float s);
  // Total mass in kg, spread over the colliders' areas (dynamic bodies).
  float mass() const { return mass_; }
  void setMass(float kg);
  float linearDrag() const { return linearDrag_; }
  void setLinearDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);

  bool isAwake() const;
  void wakeUp();

  // The Box2D body while it is in the world (joints and tools only).
  b2Body* nativeBody() const { return body_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  template <class T> static void describe(T& t);

private:
  friend class Physics2D;
  friend struct Physics2DImpl;

  BodyType2D bodyType_ = BodyType2D::Dynamic;
  float mass_ = 1.0f;
  float gravityScale_ = 1.0f;
  float linearDrag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool freezeRotation_ = false;
  bool simulated_ = true;
  Vec2 initialVelocity_;  // "velocity" in content

  // Runtime state kept by Physics2D.
  b2Body* body_ = nullptr;
  Physics2D* world_ = nullptr;
  bool hasMoveTarget_ = false;
  Vec2 moveTarget_;
  bool hasMoveAngle_ = false;
  float moveAngle_ = 0;         // degrees
  bool stopAfterMove_ = false;  // a kinematic move: zero the velocity after its step
  uint64_t syncedVersion_ = 0;  // sum of transform versions up the chain when last in step
  const Object* syncedParent_ = nullptr;
  Vec3 syncedScale_{1, 1, 1};
  float writtenNativeAngle_ = 0;  // Box2D's angle last written to the object
  size_t slot_ = SIZE_MAX;        // index in Physics2D's body list
};

// Content form: "dynamic" / "kinematic" / "static".
template <>
struct FieldCodec<BodyType2D> {
  static void read(BodyType2D& v, const Json& j, BindContext&);
  static void copy(const BodyType2D& s, BodyType2D& d, const Remap&) { d = s; }
};

}  // namespace engine
