// The 3D physics world of an engine (used by the archery scenes): steps
// Bullet at the fixed step, keeps its bodies in line with the scene objects,
// casts rays and delivers collision-entered hooks after the step, to enabled
// components of both objects (and of the body's object for a child's collider).
#pragma once

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/physics/collider3d.h"
#include "engine/physics/collision_matrix.h"

class btDiscreteDynamicsWorld;

namespace engine {

class Body3D;
struct Physics3DImpl;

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

class Physics3D : public Subsystem {
public:
  explicit Physics3D(Engine& e);
  ~Physics3D() override;

  Vec3 gravity() const;
  void setGravity(Vec3 g);

  // Which layers meet (content/layers.json "ignore", as in 2D), by the layer
  // of a body's object or of a static collider's object.
  const CollisionMatrix& collisionMatrix() const;
  void ignoreLayerCollision(int a, int b, bool ignore = true);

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
