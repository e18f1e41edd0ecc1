// 3D rigid bodies: their settings, forces and velocities, handed to the
// Bullet body while it is in the world (the world makes and removes it).
#include "engine/physics/body3d.h"

#include <algorithm>

#include "engine/physics/bullet_bridge.h"
#include "engine/physics/world3d.h"

namespace engine {

using namespace bullet_bridge;

Body3D::~Body3D() {
  // What the world left with the component (it took out and deleted the body it had in it).
  delete keptBody_;
  freeShell(compound_);
}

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

Vec3 Body3D::velocity() const { return body_ ? fromBt(body_->getLinearVelocity()) : pendingVelocity_; }
void Body3D::setVelocity(Vec3 v) {
  if (!body_) {
    pendingVelocity_ = v;
    return;
  }
  body_->setLinearVelocity(toBt(v));
  if (!isKinematic_ && !(v == Vec3{})) body_->activate(true);
}
Vec3 Body3D::angularVelocity() const { return body_ ? fromBtAngular(body_->getAngularVelocity()) : Vec3{}; }
void Body3D::setAngularVelocity(Vec3 w) {
  if (!body_) return;
  body_->setAngularVelocity(toBtAngular(w));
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
    case ForceMode3D::Acceleration: body_->applyCentralForce(toBt(f * mass_)); break;
    case ForceMode3D::Impulse: body_->applyCentralImpulse(toBt(f)); break;
    case ForceMode3D::VelocityChange: body_->setLinearVelocity(body_->getLinearVelocity() + toBt(f)); break;
  }
}

bool Body3D::isSleeping() const { return body_ && !body_->isActive(); }
void Body3D::wakeUp() {
  if (body_) body_->activate(true);
}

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

namespace {
const Registration<Body3D> kBody3D("Body3D", [](auto& t) { Body3D::describe(t); });
}  // namespace

}  // namespace engine
