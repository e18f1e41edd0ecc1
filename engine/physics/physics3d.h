// The 3D physics layer on Bullet (the archery scenes), one concept a header:
//   world3d.h     the world: stepping, ray casts, collision hooks
//   body3d.h      rigid bodies
//   collider3d.h  box, sphere and capsule colliders
// Units are metres and degrees; gravity is (0, -9.81, 0).
#pragma once

#include "engine/physics/body3d.h"
#include "engine/physics/collider3d.h"
#include "engine/physics/world3d.h"
