// The 2D physics layer on Box2D: bodies, colliders, wheel joints, the layer
// collision matrix, circle overlap tests and the contact hooks that both
// objects of a contact hear. Units are metres; gravity is (0, -9.81).
//
// Contact hooks, once per physics step, after the world step:
// - the components of both colliders' objects hear them, and so do those of
//   the body's object when a collider sits on one of its children;
// - starts and stays reach enabled components of active objects; an end
//   also reaches the enabled components of an object just switched off;
// - switching a collider, its object or its body's simulation off ends its
//   contacts, heard as ends on both sides at the next step;
// - a contact with a collider destroyed before the hooks run is not told to
//   anyone (the other object is gone), so no hook sees a destroyed object;
// - reshaping a collider (size, offset, scale, mirroring by a negative
//   scale) keeps the contacts it still has quiet.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

class b2Body;
class b2Fixture;
class b2Joint;
class b2World;

namespace engine {

class Body2D;
class Collider2D;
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
  friend class Collider2D;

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
  float moveAngle_ = 0;
  bool stopAfterMove_ = false;  // a kinematic move: zero the velocity after its step
  uint64_t syncedVersion_ = 0;  // sum of transform versions up the chain when last in step
  const Object* syncedParent_ = nullptr;
  Vec3 syncedScale_{1, 1, 1};
  float writtenAngle_ = 0;
  size_t slot_ = SIZE_MAX;  // index in Physics2D's body list
};

// Base of the 2D colliders: a shape on this object (moved by `offset`), in
// the body found up the hierarchy. Switching it off (or the object) removes
// it from the world and ends its contacts, which both sides hear as "left".
class Collider2D : public Component {
public:
  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool on);
  Vec2 offset() const { return offset_; }
  void setOffset(Vec2 o);
  float friction() const { return friction_; }
  void setFriction(float f);
  float bounciness() const { return bounciness_; }
  void setBounciness(float b);

  // The body this collider moves with (null: static, or not placed yet;
  // colliders are placed in the world at the next step or query).
  Body2D* attachedBody() const { return body_.get(); }
  // Whether the shape holds the world point.
  bool overlapPoint(Vec2 worldPoint) const;
  bool inWorld() const { return !fixtures_.empty(); }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

protected:
  // Marks the shape for a rebuild before the next step or query.
  void shapeChanged();
  struct ShapeSink;
  // Hands the collider's shapes to `sink` as points in this object's local
  // frame (offset applied); the sink places them on the host body.
  virtual void buildShapes(ShapeSink& sink) const = 0;

private:
  friend class Physics2D;
  friend struct Physics2DImpl;

  bool isTrigger_ = false;
  Vec2 offset_;
  float friction_ = 0.4f;
  float bounciness_ = 0.0f;

  Physics2D* world_ = nullptr;
  Handle<Body2D> body_;
  std::vector<b2Fixture*> fixtures_;
  b2Body* hostBody_ = nullptr;  // the body the fixtures hang on
  bool ownsHost_ = false;       // hostBody_ is this collider's own static holder
  uint64_t placedVersion_ = 0;  // transform versions from this object up to the body when built
  Vec3 placedScale_{1, 1, 1};
  bool queued_ = false;
  size_t slot_ = SIZE_MAX;       // index in Physics2D's collider list
  size_t watchSlot_ = SIZE_MAX;  // index in the list of colliders whose placement is watched

protected:
  template <class D, class B> static void describeBase(B& t);
};

class BoxCollider2D : public Collider2D {
public:
  Vec2 size() const { return size_; }
  void setSize(Vec2 s);
  float edgeRadius() const { return edgeRadius_; }
  void setEdgeRadius(float r);
  template <class T> static void describe(T& t);

protected:
  void buildShapes(ShapeSink& sink) const override;

private:
  Vec2 size_{1, 1};
  float edgeRadius_ = 0;
};

class CircleCollider2D : public Collider2D {
public:
  float radius() const { return radius_; }
  void setRadius(float r);
  template <class T> static void describe(T& t);

protected:
  void buildShapes(ShapeSink& sink) const override;

private:
  float radius_ = 0.5f;
};

enum class CapsuleDirection2D { Vertical, Horizontal };

// A box with round ends along `direction`; `size` is the whole extent.
class CapsuleCollider2D : public Collider2D {
public:
  Vec2 size() const { return size_; }
  void setSize(Vec2 s);
  CapsuleDirection2D direction() const { return direction_; }
  void setDirection(CapsuleDirection2D d);
  template <class T> static void describe(T& t);

protected:
  void buildShapes(ShapeSink& sink) const override;

private:
  Vec2 size_{0.5f, 1.0f};
  CapsuleDirection2D direction_ = CapsuleDirection2D::Vertical;
};

// A closed outline (any simple polygon; concave ones are cut into triangles).
class PolygonCollider2D : public Collider2D {
public:
  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(std::vector<Vec2> p);
  template <class T> static void describe(T& t);

protected:
  void buildShapes(ShapeSink& sink) const override;

private:
  std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

// An open line of segments (ground outlines); it has no inside.
class EdgeCollider2D : public Collider2D {
public:
  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(std::vector<Vec2> p);
  template <class T> static void describe(T& t);

protected:
  void buildShapes(ShapeSink& sink) const override;

private:
  std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
};

// A wheel-motor setting: a value handed to a wheel joint.
struct JointMotor2D {
  float motorSpeed = 0;      // degrees/s
  float maxMotorTorque = 10000;  // N m
};

// A wheel joint (Box2D's wheel joint): the wheel on `connectedBody` turns
// about `anchor` and rides a spring along the suspension axis. The joint sits
// on the vehicle's object, whose Body2D is the first body.
//
// Handing a whole setting with setMotor() switches the motor on, as the game
// expects; setMotorSpeed()/setMaxMotorTorque() change one value and leave the
// on/off switch alone, which is Box2D's own rule.
class WheelJoint2D : public Component {
public:
  Handle<Body2D> connectedBody;
  Vec2 anchor;               // on this object, in its local frame
  Vec2 connectedAnchor;      // on the connected body, in its local frame
  bool autoConfigureConnectedAnchor = true;
  float suspensionAngle = 90;  // degrees from this object's x axis
  float suspensionFrequency = 2.0f;
  float suspensionDampingRatio = 0.7f;
  bool enableCollision = false;

  bool useMotor() const { return useMotor_; }
  void setUseMotor(bool on);
  JointMotor2D motor() const { return motor_; }
  void setMotor(JointMotor2D m);
  void setMotorSpeed(float degreesPerSecond);
  void setMaxMotorTorque(float torque);
  // Angular speed of the wheel relative to the body, degrees/s.
  float jointSpeed() const;
  b2Joint* nativeJoint() const { return joint_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  template <class T> static void describe(T& t);

private:
  friend class Physics2D;
  friend struct Physics2DImpl;
  bool useMotor_ = false;
  JointMotor2D motor_;
  b2Joint* joint_ = nullptr;
  Physics2D* world_ = nullptr;
  bool queued_ = false;
};

// Which layers meet which. content/layers.json:
//   {"layers": ["Default", "Ground", "Player", ...],        (read by the core)
//    "ignore": [["Ghost", "Ground"], ["Ghost", "Player"]]}  (read here)
// Every pair of layers collides unless it is listed under "ignore"; the
// matrix applies to solid and trigger contacts alike, not to overlap tests
// (those take their own layer mask). Unknown names are content errors.
class CollisionMatrix {
public:
  CollisionMatrix() { rows_.fill(0xffffffffu); }
  bool collides(int a, int b) const;
  void setIgnore(int a, int b, bool ignore);
  uint32_t row(int layer) const { return layer >= 0 && layer < 32 ? rows_[layer] : 0xffffffffu; }

private:
  std::array<uint32_t, 32> rows_;
};

// The 2D physics world of an engine.
class Physics2D : public Subsystem {
public:
  explicit Physics2D(Engine& e);
  ~Physics2D() override;

  Vec2 gravity() const;
  void setGravity(Vec2 g);

  CollisionMatrix& collisionMatrix() { return matrix_; }
  const CollisionMatrix& collisionMatrix() const { return matrix_; }
  // Updates the matrix and refilters the contacts in the world.
  void ignoreLayerCollision(int a, int b, bool ignore = true);
  bool getIgnoreLayerCollision(int a, int b) const { return !matrix_.collides(a, b); }

  // Whether the overlap tests see trigger colliders. They do by default, as
  // in the usual engines: a ground test against a layer mask finds a trigger
  // on a ground layer too.
  bool queriesHitTriggers = true;

  // The first collider (in the world's query order) on a layer of `mask`
  // that overlaps the circle, or null.
  Collider2D* overlapCircle(Vec2 center, float radius, LayerMask mask);
  // Every such collider.
  std::vector<Collider2D*> overlapCircleAll(Vec2 center, float radius, LayerMask mask);
  Collider2D* overlapPoint(Vec2 point, LayerMask mask);

  // Brings bodies and colliders in line with the transforms that code moved
  // since the last step. Steps and queries do it themselves.
  void syncTransforms();

  void fixedStep(float dt) override;

  b2World& nativeWorld();
  int bodyCount() const;
  int velocityIterations = 8;
  int positionIterations = 3;

  // ---- internal: used by the components
  void addBody(Body2D& b);
  void removeBody(Body2D& b);
  void bodyChanged(Body2D& b);
  void addCollider(Collider2D& c);
  void removeCollider(Collider2D& c);
  void colliderChanged(Collider2D& c);
  void addJoint(WheelJoint2D& j);
  void removeJoint(WheelJoint2D& j);

private:
  friend struct Physics2DImpl;
  CollisionMatrix matrix_;
  std::unique_ptr<Physics2DImpl> impl_;
};

// Content forms: "dynamic" / "kinematic" / "static"; "vertical" / "horizontal";
// a motor setting as {"motorSpeed": degrees per second, "maxMotorTorque": n}.
template <>
struct FieldCodec<BodyType2D> {
  static void read(BodyType2D& v, const Json& j, BindContext&);
  static void copy(const BodyType2D& s, BodyType2D& d, const Remap&) { d = s; }
};
template <>
struct FieldCodec<CapsuleDirection2D> {
  static void read(CapsuleDirection2D& v, const Json& j, BindContext&);
  static void copy(const CapsuleDirection2D& s, CapsuleDirection2D& d, const Remap&) { d = s; }
};
template <>
struct FieldCodec<JointMotor2D> {
  static void read(JointMotor2D& v, const Json& j, BindContext&);
  static void copy(const JointMotor2D& s, JointMotor2D& d, const Remap&) { d = s; }
};

// Reads "ignore" of content/layers.json into a matrix (layer names via the
// engine). Unknown names are reported through `problems`.
CollisionMatrix loadCollisionMatrix(const Engine& e, std::vector<std::string>* problems = nullptr);

}  // namespace engine
