// Flies and spins an object at set rates while its 3D body is simulated (the
// archery arrows), and stops once the body turns kinematic.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"

// A rate per second and the axes it is given in.
class Vector3andSpace {
public:
  engine::Vec3 value;
  engine::Space space = engine::Space::Self;
};

// In content: {"value": [x, y, z], "space": "self" | "world"}; either may be left out.
namespace engine {
template <>
struct FieldCodec<Vector3andSpace> {
  static void read(Vector3andSpace& v, const Json& j, BindContext& ctx);
  static void copy(const Vector3andSpace& s, Vector3andSpace& d, const Remap&) { d = s; }
};
}  // namespace engine

class AutoMoveRotateArrow : public engine::Component {
public:
  Vector3andSpace moveUnitsPerSecond;
  Vector3andSpace rotateDegreesPerSecond;
  bool ignoreTimescale = false;

  void onCreate() override;
  void onUpdate() override;

private:
  float m_LastRealTime = 0;
};
