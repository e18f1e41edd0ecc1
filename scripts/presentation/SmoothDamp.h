// The critically damped smoothing that the camera followers share: moves a
// point toward a goal without overshooting, carrying a velocity state from
// one call to the next.
#pragma once

#include "engine/core/math.h"

namespace presentation {

// One smoothing step from `current` toward `goal` over `deltaTime` seconds,
// `smoothTime` being roughly the time to get there (raised to 0.0001 s). No
// speed limit. A deltaTime of 0 returns `current`, so a paused game keeps its
// cameras still.
engine::Vec3 smoothDamp(engine::Vec3 current, engine::Vec3 goal, engine::Vec3& velocity, float smoothTime,
                        float deltaTime);

}  // namespace presentation
