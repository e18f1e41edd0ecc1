// The 2D colliders: box, circle, capsule, polygon and edge shapes on a scene
// object, carried by the nearest Body2D up the hierarchy (static without one).
// Sizes are in metres, in the object's local frame (its scale applies).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/physics/body2d.h"

class b2Body;
class b2Fixture;

namespace engine {

class Physics2D;
struct Physics2DImpl;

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

  // Hangs the shapes on `host` as fixtures; `frame` is the object the host
  // stands for (it may not have caught up yet with a move made by code).
  void createFixtures(b2Body& host, const Object& frame);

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
// An outline that crosses itself gives no shape (a content error in a scene).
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

// Content form: "vertical" / "horizontal".
template <>
struct FieldCodec<CapsuleDirection2D> {
  static void read(CapsuleDirection2D& v, const Json& j, BindContext&);
  static void copy(const CapsuleDirection2D& s, CapsuleDirection2D& d, const Remap&) { d = s; }
};

}  // namespace engine
