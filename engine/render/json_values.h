// Readers for the numbers, points and colours of the drawing module's own
// files (sprites, materials, layers), with messages naming the field.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace engine {

float jsonFloat(const nlohmann::json& j, const char* what);
Vec2 jsonVec2(const nlohmann::json& j, const char* what);
// "#rrggbb", "#rrggbbaa", or [r, g, b] / [r, g, b, a] in 0..1 as in scene files.
Color jsonColor(const nlohmann::json& j, const char* what);

}  // namespace engine
