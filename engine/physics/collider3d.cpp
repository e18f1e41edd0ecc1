// The 3D colliders: their Bullet shapes at the object's scale.
#include "engine/physics/collider3d.h"

#include <algorithm>

#include "engine/physics/bullet_bridge.h"
#include "engine/physics/world3d.h"

namespace engine {

using namespace bullet_bridge;

// Builds Bullet's box, sphere and capsule shapes from each collider's settings and the scale
// passed in, and keeps the physics world told of changes. Enabling hands the collider to
// Physics3D; disabling or destroying takes it out of the world it is in. A setter stores its
// value, marks the kept shape stale and notifies the world if there is one, and makeShape reads
// the fields when next called. Half extents and radii have a floor of 0.001, so a flattened scale
// still gives a shape with volume.
std::unique_ptr<btCollisionShape> BoxCollider3D::makeShape(Vec3 s) const {
  Vec3 h = size_.scaled(s) * 0.5f;
  h = {std::max(h.x, 1e-3f), std::max(h.y, 1e-3f), std::max(h.z, 1e-3f)};
  return std::make_unique<btBoxShape>(toBt(h));
}

std::unique_ptr<btCollisionShape> SphereCollider3D::makeShape(Vec3 s) const {
  // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 3, 2) gives
  // 1.5.
  return std::make_unique<btSphereShape>(std::max(radius_ * std::max({s.x, s.y, s.z}), 1e-3f));
}

std::unique_ptr<btCollisionShape> CapsuleCollider3D::makeShape(Vec3 s) const {
  float along = direction_ == 0 ? s.x : direction_ == 2 ? s.z : s.y;
  float across = direction_ == 0 ? std::max(s.y, s.z) : direction_ == 2 ? std::max(s.x, s.y) : std::max(s.x, s.z);
  float r = std::max(radius_ * across, 1e-3f);
  // Height 2 and radius 0.5 along y at scale (1, 2, 1) give r = 0.5 and 4 - 1 = 3. When the caps
  // alone exceed the height this is 0, leaving a ball of radius r.
  float cyl = std::max(height_ * along - 2 * r, 0.0f);  // the straight part between the caps
  if (direction_ == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
  if (direction_ == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
  return std::make_unique<btCapsuleShape>(r, cyl);
}

Collider3D::~Collider3D() = default;
// Defined here because the header only forward-declares btCollisionShape, and deleting it needs
// the full type.
void Collider3D::ShapeDelete::operator()(btCollisionShape* s) const { delete s; }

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
  // Set even outside a world, so that a switched-off collider does not come back with its old
  // shape.
  shapeStale_ = true;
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
  // Out-of-range axes go to the nearest end: -3 becomes x, 7 becomes z.
  direction_ = std::clamp(axis, 0, 2);
  shapeChanged();
}

// ---- content ------------------------------------------------------------------------

template <class D, class B>
void Collider3D::describeBase(B& t) {
  // The cast makes the base member a member of D, the type being described.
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
const Registration<BoxCollider3D> kBox3D("BoxCollider3D", [](auto& t) { BoxCollider3D::describe(t); });
const Registration<SphereCollider3D> kSphere3D("SphereCollider3D", [](auto& t) { SphereCollider3D::describe(t); });
const Registration<CapsuleCollider3D> kCapsule3D("CapsuleCollider3D", [](auto& t) { CapsuleCollider3D::describe(t); });
}  // namespace

}  // namespace engine
