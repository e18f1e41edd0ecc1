// Fills flat-coloured triangles and convex outlines straight into a picture of 32-bit pixels, a
// row span at a time: the shaded solids' filler on software targets, where
// a general triangle filler walks every pixel of each bounding box.
//
// A pixel is covered when its centre lies inside the triangle, corners held
// to a sixteenth of a pixel. A centre exactly on an edge belongs to the
// triangle on its right, or below it for a level edge, so triangles that
// share an edge fill each pixel along it once, with no gap and no overlap.
#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

// Where each channel sits in a 32-bit pixel.
struct PixelLayout {
  int rShift = 16, gShift = 8, bShift = 0;
  int aShift = 24;
  bool hasAlpha = true;

  uint32_t pack(Color c) const {
    uint32_t v = (to8(c.r) << rShift) | (to8(c.g) << gShift) | (to8(c.b) << bShift);
    return hasAlpha ? v | (to8(c.a) << aShift) : v;
  }
  // As Color's own bytes (nearest, halves up), without a call into the
  // maths library for every channel of every triangle.
  static uint32_t to8(float v) {
    const float x = (v > 0 ? (v < 1 ? v : 1.0f) : 0.0f) * 255.0f;
    const uint32_t i = static_cast<uint32_t>(x);
    return i + (x - static_cast<float>(i) >= 0.5f ? 1u : 0u);
  }
};

class TriangleFill {
public:
  // Rows of `pitch` pixels from `pixels`; nothing outside the rectangle
  // [x0, x1) x [y0, y1) is ever written.
  TriangleFill(uint32_t* pixels, int pitch, int x0, int y0, int x1, int y1, PixelLayout layout = {});

  // Corners in pixels, either winding. Opaque colours overwrite; see-through
  // ones blend over what is there. Triangles with no area, or corners that
  // are not numbers, fill nothing.
  void fill(Vec2 a, Vec2 b, Vec2 c, Color color);
  // A convex outline of `count` corners (3 to kMaxCorners), filled as its
  // fan of triangles would be, in one pass down its rows.
  static constexpr int kMaxCorners = 72;
  void fillConvex(const Vec2* corners, int count, Color color);
  // A convex outline less a convex hole inside it (a target's ring): the
  // pixels the outline covers and the hole does not.
  void fillRing(const Vec2* outer, int count, const Vec2* hole, int holeCount, Color color);

private:
  template <bool Blend>
  void spans(const Vec2* corners, int count, const Vec2* hole, int holeCount, uint32_t packed, uint32_t alpha);

  uint32_t* pixels_;
  int pitch_;
  int x0_, y0_, x1_, y1_;
  PixelLayout layout_;
};

}  // namespace engine
