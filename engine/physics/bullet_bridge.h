// Where the 3D physics layer meets Bullet (internal to the physics module):
// vectors, rotations, poses, angular speeds and shape ownership. The engine
// gives angles in degrees; Bullet takes radians, converted only here.
#pragma once

#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/collider3d.h"

namespace engine::bullet_bridge {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// Angular speeds about each axis, degrees to Bullet's radians and back.
inline btVector3 toBtAngular(Vec3 degrees) { return toBt(degrees * kDegToRad); }
inline Vec3 fromBtAngular(const btVector3& radians) { return fromBt(radians) * kRadToDeg; }

inline btTransform worldPose(const Object& o) {
  const Transform& t = o.transform();
  return btTransform(toBt(t.rotation()), toBt(t.position()));
}

inline Vec3 absScale(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

// Which collider of a collision object a child index names.
inline Collider3D* colliderAt(const btCollisionObject* o, int index) {
  const btCollisionShape* s = o->getCollisionShape();
  if (s && s->isCompound()) {
    auto* c = static_cast<const btCompoundShape*>(s);
    if (index < 0 || index >= c->getNumChildShapes()) index = 0;
    if (c->getNumChildShapes() == 0) return nullptr;
    return static_cast<Collider3D*>(const_cast<btCompoundShape*>(c)->getChildShape(index)->getUserPointer());
  }
  return static_cast<Collider3D*>(s ? s->getUserPointer() : nullptr);
}

// Empties a compound without deleting the shapes in it (their colliders own
// them), leaving it as a new one would be.
inline void stripCompound(btCollisionShape* s) {
  if (!s || !s->isCompound()) return;
  auto* c = static_cast<btCompoundShape*>(s);
  for (int i = c->getNumChildShapes() - 1; i >= 0; --i) c->removeChildShapeByIndex(i);
  c->recalculateLocalAabb();
}

// Deletes a compound, not the shapes in it.
inline void freeShell(btCollisionShape* s) {
  if (!s) return;
  stripCompound(s);
  delete s;
}

}  // namespace engine::bullet_bridge
