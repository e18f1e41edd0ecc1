// Closed outlines: their area and their triangles, one rule for everything
// that fills a polygon (the colliders and the drawing). An outline that
// crosses itself has no inside to fill, so it gives no triangles; filling
// part of it (or its hull) would make a shape that is not the one written.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace engine {

// The area, positive for a counter-clockwise outline.
float signedArea(const std::vector<Vec2>& outline);

// Whether two edges that are not neighbours cross.
bool outlineCrossesItself(const std::vector<Vec2>& outline);

// Fills a simple polygon (either winding) by ear clipping: indices into
// `outline`, three a triangle, each counter-clockwise. Empty when the outline
// has fewer than three corners, no area, or crosses itself. Corners on a
// straight edge are skipped.
std::vector<int> triangulatePolygon(const std::vector<Vec2>& outline);

}  // namespace engine
