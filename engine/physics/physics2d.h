// The 2D physics layer on Box2D, one concept a header:
//   world2d.h           the world: stepping, overlap tests, contact hooks
//   body2d.h            rigid bodies
//   collider2d.h        box, circle, capsule, polygon and edge colliders
//   wheel_joint2d.h     wheel joints and their motors
//   collision_matrix.h  which layers meet which
// Units are metres and degrees; gravity is (0, -9.81).
#pragma once

#include "engine/physics/body2d.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/collision_matrix.h"
#include "engine/physics/wheel_joint2d.h"
#include "engine/physics/world2d.h"
