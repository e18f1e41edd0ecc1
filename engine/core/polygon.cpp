/*
 * Measures closed outlines and cuts them into triangles by removing one corner at a time.
 * Triangulation first turns away outlines that are too short, cross themselves or have almost no
 * area, then orders the corner indices counter-clockwise, because the turn and containment tests
 * rely on that winding. When no corner can be removed, the partial result is dropped and the
 * answer is empty.
 */
#include "engine/core/polygon.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {

namespace {

// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a. For (0,0), (1,0), (0,1) it gives 1. Coordinates are widened before subtracting to keep
// precision.
double cross(Vec2 o, Vec2 a, Vec2 b) {
  return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
         (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

// The signs must differ strictly on both segments, so merely touching or lying along one another
// is not a crossing.
bool segmentsCross(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2) {
  const double d1 = cross(q1, q2, p1), d2 = cross(q1, q2, p2);
  const double d3 = cross(p1, p2, q1), d4 = cross(p1, p2, q2);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Needs a counter-clockwise triangle. Points on its border count as inside, so a corner touching a
// candidate ear blocks it.
bool pointInTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

}  // namespace

float signedArea(const std::vector<Vec2>& p) {
  double area = 0.0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % n];
    area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return static_cast<float>(area * 0.5);
}

bool outlineCrossesItself(const std::vector<Vec2>& outline) {
  const size_t n = outline.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // neighbours share a corner
      if (segmentsCross(outline[i], outline[(i + 1) % n], outline[j], outline[(j + 1) % n])) return true;
    }
  return false;
}

std::vector<int> triangulatePolygon(const std::vector<Vec2>& outline) {
  const size_t n = outline.size();
  if (n < 3) return {};
  if (outlineCrossesItself(outline)) return {};
  const float area = signedArea(outline);
  if (std::abs(area) < 1e-9f) return {};
  std::vector<int> idx(n);
  std::iota(idx.begin(), idx.end(), 0);
  if (area < 0.0f) std::reverse(idx.begin(), idx.end());
  std::vector<int> tris;
  size_t guard = 0;
  while (idx.size() > 3 && guard++ < n * n + 8) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      const size_t m = idx.size();
      const int ia = idx[(i + m - 1) % m], ib = idx[i], ic = idx[(i + 1) % m];
      const Vec2 a = outline[ia], b = outline[ib], c = outline[ic];
      const double turn = cross(a, b, c);
      if (std::abs(turn) < 1e-12) {  // a corner on a straight edge adds nothing
        idx.erase(idx.begin() + static_cast<long>(i));
        clipped = true;
        break;
      }
      // A clockwise turn is a reflex corner, whose triangle lies outside the outline.
      if (turn < 0) continue;
      bool inside = false;
      for (int other : idx) {
        if (other == ia || other == ib || other == ic) continue;
        if (pointInTriangle(outline[other], a, b, c)) {
          inside = true;
          break;
        }
      }
      if (inside) continue;
      tris.insert(tris.end(), {ia, ib, ic});
      idx.erase(idx.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    if (!clipped) return {};
  }
  if (idx.size() == 3) {
    if (cross(outline[idx[0]], outline[idx[1]], outline[idx[2]]) > 0) tris.insert(tris.end(), {idx[0], idx[1], idx[2]});
  }
  if (tris.empty()) return {};
  return tris;
}

}  // namespace engine
