// A wheel joint between two 2D bodies (Box2D's wheel joint) with its motor.
// Angles and angular speeds are in degrees.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/physics/body2d.h"

class b2Joint;
class b2World;

namespace engine {

class Physics2D;
struct Physics2DImpl;

// A wheel-motor setting: a value handed to a wheel joint.
struct JointMotor2D {
  float motorSpeed = 0;          // degrees/s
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
  Vec2 anchor;                 // on this object, in its local frame
  Vec2 connectedAnchor;        // on the connected body, in its local frame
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

  // Makes the Box2D joint once both bodies are in `world`.
  void createNative(b2World& world);

  bool useMotor_ = false;
  JointMotor2D motor_;
  b2Joint* joint_ = nullptr;
  Physics2D* world_ = nullptr;
  bool queued_ = false;
};

// Content form: {"motorSpeed": degrees per second, "maxMotorTorque": n}.
template <>
struct FieldCodec<JointMotor2D> {
  static void read(JointMotor2D& v, const Json& j, BindContext&);
  static void copy(const JointMotor2D& s, JointMotor2D& d, const Remap&) { d = s; }
};

}  // namespace engine
