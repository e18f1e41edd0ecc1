// Where the 2D physics layer meets Box2D (internal to the physics module):
// vectors, body kinds and angles. The engine and content give angles in
// degrees; Box2D takes radians, and the two meet only through these helpers.
#pragma once

#include <cmath>

#include <box2d/box2d.h>

#include "engine/core/math.h"
#include "engine/physics/body2d.h"
#include "engine/physics/collider2d.h"

namespace engine::box2d_bridge {

inline b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 fromB2(b2Vec2 v) { return {v.x, v.y}; }

inline b2BodyType toB2(BodyType2D t) {
  switch (t) {
    case BodyType2D::Dynamic: return b2_dynamicBody;
    case BodyType2D::Kinematic: return b2_kinematicBody;
    case BodyType2D::Static: return b2_staticBody;
  }
  return b2_dynamicBody;
}

// Angles and angular speeds, degrees to Box2D's radians and back.
inline float toB2Angle(float degrees) { return degrees * kDegToRad; }
inline float fromB2Angle(float radians) { return radians * kRadToDeg; }

// The angle about z of a world rotation, as Box2D takes it.
inline float b2AngleOf(Quat q) {
  if (std::fabs(q.x) < 1e-6f && std::fabs(q.y) < 1e-6f) return 2.0f * std::atan2(q.z, q.w);
  return toB2Angle(q.eulerAngles().z);
}

// `q` turned to Box2D's angle about z (its turns about x and y kept).
inline Quat rotationWithB2Angle(Quat q, float radians) {
  if (std::fabs(q.x) < 1e-6f && std::fabs(q.y) < 1e-6f) {
    float h = radians * 0.5f;
    return Quat(0, 0, std::sin(h), std::cos(h));
  }
  Vec3 e = q.eulerAngles();
  return Quat::euler({e.x, e.y, fromB2Angle(radians)});
}

inline Collider2D* colliderOf(const b2Fixture* f) {
  return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

}  // namespace engine::box2d_bridge
