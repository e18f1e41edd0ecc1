// The 3D colliders: box, sphere and capsule shapes on a scene object, part of
// the nearest Body3D up the hierarchy (static without one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/physics/body3d.h"

class btCollisionObject;
class btCollisionShape;

namespace engine {

class Physics3D;
struct Physics3DImpl;

// Base of the 3D colliders: a shape centred at `center` on this object.
class Collider3D : public Component {
public:
  ~Collider3D() override;
  Vec3 center() const { return center_; }
  void setCenter(Vec3 c);
  Body3D* attachedBody() const { return body_.get(); }
  bool inWorld() const { return inWorld_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

protected:
  void shapeChanged();
  // The shape at the collider object's own scale (centre not applied).
  virtual std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const = 0;

  template <class D, class B> static void describeBase(B& t);

private:
  friend class Physics3D;
  friend struct Physics3DImpl;
  Vec3 center_;
  Physics3D* world_ = nullptr;
  Handle<Body3D> body_;
  btCollisionObject* staticObject_ = nullptr;  // when no body carries it; holds `shape_`
  // The shape as last made, kept for as long as the settings and scale it
  // was made for stay: switching the collider off and on again reuses it.
  struct ShapeDelete {
    void operator()(btCollisionShape* s) const;
  };
  std::unique_ptr<btCollisionShape, ShapeDelete> shape_;
  Vec3 shapeScale_;
  bool shapeStale_ = true;
  bool inWorld_ = false;
  uint64_t placedVersion_ = 0;
  Vec3 placedScale_{1, 1, 1};
  bool queued_ = false;
  size_t slot_ = SIZE_MAX;
};

class BoxCollider3D : public Collider3D {
public:
  Vec3 size() const { return size_; }
  void setSize(Vec3 s);
  template <class T> static void describe(T& t);

protected:
  std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;

private:
  Vec3 size_{1, 1, 1};
};

class SphereCollider3D : public Collider3D {
public:
  float radius() const { return radius_; }
  void setRadius(float r);
  template <class T> static void describe(T& t);

protected:
  std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;

private:
  float radius_ = 0.5f;
};

// `height` is the whole length along `direction` (0 = x, 1 = y, 2 = z), caps included.
class CapsuleCollider3D : public Collider3D {
public:
  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  int direction() const { return direction_; }
  void setDirection(int axis);
  template <class T> static void describe(T& t);

protected:
  std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;

private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace engine
