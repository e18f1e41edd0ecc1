// Wheel joints: the Box2D wheel joint made from the component's settings once
// both bodies are in the world, and its motor.
#include "engine/physics/wheel_joint2d.h"

#include <cmath>

#include <box2d/box2d.h>

#include "engine/physics/box2d_bridge.h"
#include "engine/physics/physics_shared.h"
#include "engine/physics/world2d.h"

namespace engine {

using namespace box2d_bridge;

namespace {
// An unchecked cast, good because createNative stores a b2WheelJoint in joint_.
b2WheelJoint* wheel(b2Joint* j) { return static_cast<b2WheelJoint*>(j); }
}  // namespace

// Can be called again at any time: it returns while a joint exists, and leaves joint_ null when a
// body is missing, has no native body yet, or both ends are the same body.
void WheelJoint2D::createNative(b2World& world) {
  if (joint_ || !isActiveAndEnabled()) return;
  Body2D* a = physics_detail::nearestBody<Body2D>(object());
  Body2D* b = connectedBody.get();
  if (!a || !b || !a->nativeBody() || !b->nativeBody() || a == b) return;
  b2WheelJointDef def;
  def.bodyA = a->nativeBody();
  def.bodyB = b->nativeBody();
  def.localAnchorA = toB2(anchor);
  if (autoConfigureConnectedAnchor)
    def.localAnchorB = def.bodyB->GetLocalPoint(def.bodyA->GetWorldPoint(def.localAnchorA));
  else
    def.localAnchorB = toB2(connectedAnchor);
  float ax = toB2Angle(suspensionAngle);
  // The axis lies in A's frame and turns with it; an angle of 0 is A's own x axis.
  def.localAxisA.Set(std::cos(ax), std::sin(ax));
  def.collideConnected = enableCollision;
  def.enableMotor = useMotor_;
  def.motorSpeed = toB2Angle(motor_.motorSpeed);
  def.maxMotorTorque = motor_.maxMotorTorque;
  // Box2D wants stiffness and damping, which depend on both masses. Masses 4 and 1 act as 4 * 1 /
  // 5 = 0.8, so 2 Hz gives 0.8 * (2 * pi * 2)^2, about 126. The result is fixed here, so later
  // mass changes do not alter it.
  b2LinearStiffness(def.stiffness, def.damping, suspensionFrequency, suspensionDampingRatio, def.bodyA, def.bodyB);
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  joint_ = world.CreateJoint(&def);
}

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
    // The motor has no effect on bodies that sleep, so both are woken.
    joint_->GetBodyA()->SetAwake(true);
    joint_->GetBodyB()->SetAwake(true);
  }
}
// Also switches the motor on, unlike setMotorSpeed and setMaxMotorTorque, which leave useMotor_
// alone. Without a joint the values wait for createNative.
void WheelJoint2D::setMotor(JointMotor2D m) {
  motor_ = m;
  useMotor_ = true;
  if (joint_) {
    wheel(joint_)->SetMotorSpeed(toB2Angle(m.motorSpeed));
    wheel(joint_)->SetMaxMotorTorque(m.maxMotorTorque);
    wheel(joint_)->EnableMotor(true);
  }
}
void WheelJoint2D::setMotorSpeed(float d) {
  motor_.motorSpeed = d;
  if (joint_) wheel(joint_)->SetMotorSpeed(toB2Angle(d));
}
void WheelJoint2D::setMaxMotorTorque(float t) {
  motor_.maxMotorTorque = t;
  if (joint_) wheel(joint_)->SetMaxMotorTorque(t);
}
// The speed of B relative to A, or 0 while there is no joint.
float WheelJoint2D::jointSpeed() const { return joint_ ? fromB2Angle(wheel(joint_)->GetJointAngularSpeed()) : 0.0f; }

// ---- content ---------------------------------------------------------------------------

void FieldCodec<JointMotor2D>::read(JointMotor2D& v, const Json& j, BindContext&) {
  if (!j.is_object()) throw FieldError("expected {\"motorSpeed\": n, \"maxMotorTorque\": n}, got " + j.dump());
  // Unknown keys are refused before a value is stored. A known key that is absent keeps what v
  // already holds.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "motorSpeed" && it.key() != "maxMotorTorque") throw FieldError("unknown motor setting '" + it.key() + "'");
  if (j.contains("motorSpeed")) v.motorSpeed = readFloat(j["motorSpeed"], "motorSpeed");
  if (j.contains("maxMotorTorque")) v.maxMotorTorque = readFloat(j["maxMotorTorque"], "maxMotorTorque");
}

template <class T>
void WheelJoint2D::describe(T& t) {
  // Fields bind to the members, not the setters, so giving a motor here does not switch it on;
  // useMotor does that.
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
const Registration<WheelJoint2D> kWheel2D("WheelJoint2D", [](auto& t) { WheelJoint2D::describe(t); });
}  // namespace

}  // namespace engine
