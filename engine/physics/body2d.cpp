// Rigid bodies: their settings, forces and poses, handed to the Box2D body
// while it is in the world (the world makes and removes it).
#include "engine/physics/body2d.h"

#include <box2d/box2d.h>

#include "engine/physics/box2d_bridge.h"
#include "engine/physics/world2d.h"

namespace engine {

using namespace box2d_bridge;

// Without a Physics2D subsystem nothing happens; body_ stays null and the methods below work on
// the stored fields or do nothing.
void Body2D::onEnable() {
  if (auto* p = engine().subsystem<Physics2D>()) p->addBody(*this);
}
void Body2D::onDisable() {
  if (world_) world_->removeBody(*this);
}
void Body2D::onDestroy() {
  if (world_) world_->removeBody(*this);
}

void Body2D::setBodyType(BodyType2D t) {
  bodyType_ = t;
  if (body_) {
    body_->SetType(toB2(t));
    if (world_) world_->bodyChanged(*this);
  }
}

// Without a Box2D body this reports the stored start velocity.
Vec2 Body2D::velocity() const { return body_ ? fromB2(body_->GetLinearVelocity()) : initialVelocity_; }
void Body2D::setVelocity(Vec2 v) {
  if (body_) {
    body_->SetLinearVelocity(toB2(v));
    // A zero velocity leaves a sleeping body asleep, so stopping a resting body again costs
    // nothing.
    if (v.x != 0 || v.y != 0) body_->SetAwake(true);
  } else {
    initialVelocity_ = v;
  }
}
float Body2D::angularVelocity() const { return body_ ? fromB2Angle(body_->GetAngularVelocity()) : 0.0f; }
// Has no stored value to fall back on, so a call without a Box2D body has no effect.
void Body2D::setAngularVelocity(float d) {
  if (body_) body_->SetAngularVelocity(toB2Angle(d));
}

// Acts at the centre of mass, so it adds no spin. A force is gathered until the step, an impulse
// changes the velocity at once; `true` wakes the body in both cases.
void Body2D::addForce(Vec2 f, ForceMode2D mode) {
  if (!body_) return;
  if (mode == ForceMode2D::Force) body_->ApplyForceToCenter(toB2(f), true);
  else body_->ApplyLinearImpulseToCenter(toB2(f), true);
}
void Body2D::addTorque(float t, ForceMode2D mode) {
  if (!body_) return;
  if (mode == ForceMode2D::Force) body_->ApplyTorque(t, true);
  else body_->ApplyAngularImpulse(t, true);
}

// Only notes the target, so of several calls before a step the last one wins. Position and angle
// have separate flags and can be asked for alone.
void Body2D::movePosition(Vec2 p) {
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
// Both branches yield an angle in Box2D's form, so one conversion to degrees serves them both.
float Body2D::rotation() const {
  return fromB2Angle(body_ ? body_->GetAngle() : b2AngleOf(object().transform().rotation()));
}

void Body2D::setSimulated(bool on) {
  simulated_ = on;
  if (body_) body_->SetEnabled(on);  // ends the contacts of its fixtures (heard as "left")
}
// Without a body the flag simply waits in its field; with one, the world is told to bring the body
// up to date.
void Body2D::setFreezeRotation(bool on) {
  freezeRotation_ = on;
  if (body_ && world_) world_->bodyChanged(*this);
}
void Body2D::setGravityScale(float s) {
  gravityScale_ = s;
  if (body_) {
    body_->SetGravityScale(s);
    // Box2D does not wake a body when its gravity scale changes, so a sleeping one would stay put
    // until something else woke it.
    body_->SetAwake(true);
  }
}
// The mass is spread over the colliders' areas, so the world has to work it out again.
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
// A body outside the world counts as not awake.
bool Body2D::isAwake() const { return body_ && body_->IsAwake(); }
void Body2D::wakeUp() {
  if (body_) body_->SetAwake(true);
}

// ---- content ---------------------------------------------------------------------------

void FieldCodec<BodyType2D>::read(BodyType2D& v, const Json& j, BindContext&) {
  // The match is exact, and a value that is not a string equals none of these, so it ends in the
  // error too.
  if (j == "dynamic") v = BodyType2D::Dynamic;
  else if (j == "kinematic") v = BodyType2D::Kinematic;
  else if (j == "static") v = BodyType2D::Static;
  else throw FieldError("expected \"dynamic\", \"kinematic\" or \"static\", got " + j.dump());
}

// Binds content straight to the members, past the setters, so nothing here reaches a live Box2D
// body. "velocity" fills the start velocity.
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
    // Written as a negated test so that NaN is refused along with zero and negative masses.
    if (!(b.mass_ > 0)) ctx.error("mass must be above 0");
  });
}

namespace {
const Registration<Body2D> kBody2D("Body2D", [](auto& t) { Body2D::describe(t); });
}  // namespace

}  // namespace engine
