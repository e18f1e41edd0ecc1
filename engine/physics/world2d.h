// The 2D physics world of an engine: steps Box2D at the fixed step, keeps its
// bodies and fixtures in line with the scene objects, answers overlap tests
// and delivers the contact hooks. Units are metres; gravity is (0, -9.81).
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

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/physics/collision_matrix.h"

class b2World;

namespace engine {

class Body2D;
class Collider2D;
class WheelJoint2D;
struct Physics2DImpl;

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

}  // namespace engine
