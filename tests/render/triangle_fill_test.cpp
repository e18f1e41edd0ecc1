// The span filler against an exact inside test of each pixel centre (edges
// on the right and below own no centres), on a small picture with a border
// it must never touch: triangles of both windings, with edges through pixel
// centres, slivers, triangles reaching off the picture, shared edges filled
// once, nothing for degenerate corners, and blending; convex outlines as
// their fans of triangles, rings as their outline less their hole, and rows
// of every length exactly their pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/render/triangle_fill.h"

using namespace engine;

namespace {

// A 24x18 picture whose filler may only write [4, 20) x [3, 15).
constexpr int kW = 24, kH = 18;
constexpr int kX0 = 4, kY0 = 3, kX1 = 20, kY1 = 15;
constexpr uint32_t kPaper = 0x11223344u;

struct Picture {
  std::vector<uint32_t> px = std::vector<uint32_t>(kW * kH, kPaper);
  TriangleFill filler() { return TriangleFill(px.data(), kW, kX0, kY0, kX1, kY1); }
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y * kW + x)]; }
};

// Whether the centre of pixel (x, y) belongs to the triangle: inside every
// edge, or on an edge that bounds the triangle from the left or from above.
bool covers(Vec2 a, Vec2 b, Vec2 c, int x, int y) {
  double ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
  double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  if (area == 0) return false;
  if (area < 0) std::swap(bx, cx), std::swap(by, cy);
  const double px = x + 0.5, py = y + 0.5;
  auto owns = [&](double x0, double y0, double x1, double y1) {
    double e = (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
    if (e != 0) return e > 0;
    const double dy = y1 - y0, dx = x1 - x0;
    return dy < 0 || (dy == 0 && dx > 0);  // a left edge runs up, a top edge runs right
  };
  return owns(ax, ay, bx, by) && owns(bx, by, cx, cy) && owns(cx, cy, ax, ay);
}

bool inClip(int x, int y) { return x >= kX0 && x < kX1 && y >= kY0 && y < kY1; }

// The picture as rows of '#' (filled) and '.', for failure messages.
std::string rows(const Picture& p) {
  std::string s;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) s += p.at(x, y) == kPaper ? '.' : '#';
    s += '\n';
  }
  return s;
}

const Color kInk{1, 0, 0, 1};

TEST(TriangleFill, CoversExactlyThePixelCentresInsideWithinTheClip) {
  struct Case {
    const char* name;
    Vec2 a, b, c;
  };
  // Corners on sixteenths of a pixel, where the filler holds them exactly.
  const Case cases[] = {
      {"an ordinary triangle", {5.3125f, 3.75f}, {18.5625f, 7.125f}, {9.0f, 14.4375f}},
      {"edges through pixel centres", {5.5f, 4.5f}, {15.5f, 4.5f}, {5.5f, 12.5f}},
      {"a level bottom through centres", {10.5f, 4.5f}, {16.5f, 12.5f}, {4.5f, 12.5f}},
      {"a diagonal through centres", {4.5f, 3.5f}, {16.5f, 9.5f}, {8.5f, 13.5f}},
      {"a long sliver", {4.25f, 3.0625f}, {19.75f, 14.9375f}, {5.0f, 3.0625f}},
      {"reaching past every edge", {-30.0f, 8.0f}, {40.0f, -20.0f}, {12.0f, 40.0f}},
      {"a corner off the top left", {-6.0f, -5.0f}, {14.0f, 6.5f}, {7.5f, 13.0f}},
      {"smaller than a pixel, over a centre", {10.25f, 6.25f}, {10.875f, 6.375f}, {10.5f, 6.875f}},
  };
  for (const Case& k : cases) {
    for (bool flipped : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (flipped ? ", wound the other way" : ""));
      Picture p;
      if (flipped) p.filler().fill(k.a, k.c, k.b, kInk);
      else p.filler().fill(k.a, k.b, k.c, kInk);
      int wrong = 0, filled = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const bool want = inClip(x, y) && covers(k.a, k.b, k.c, x, y);
          const bool got = p.at(x, y) != kPaper;
          wrong += want != got;
          filled += got;
        }
      EXPECT_EQ(wrong, 0) << rows(p);
      EXPECT_GT(filled, 0);
    }
  }
}

TEST(TriangleFill, RowsOfEveryLengthFillExactlyTheirPixels) {
  // Boxes one to fifteen pixels wide (and cut by the clip), from every
  // quarter-pixel start across a few columns: short rows are written by
  // overlapping stores and long ones four pixels at a time, and neither may
  // reach a pixel beside the row.
  for (int wide = 1; wide <= 15; ++wide) {
    for (int quarter = 0; quarter < 12; ++quarter) {
      const float left = 2.0f + 0.25f * static_cast<float>(quarter), right = left + static_cast<float>(wide);
      SCOPED_TRACE("from " + std::to_string(left) + " to " + std::to_string(right));
      const Vec2 box[4] = {{left, 5.25f}, {right, 5.25f}, {right, 8.75f}, {left, 8.75f}};
      Picture p;
      p.filler().fillConvex(box, 4, kInk);
      int wrong = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
          const bool want = inClip(x, y) && cx >= left && cx < right && cy >= 5.25f && cy < 8.75f;
          wrong += want != (p.at(x, y) != kPaper);
        }
      EXPECT_EQ(wrong, 0) << rows(p);
    }
  }
}

TEST(TriangleFill, TrianglesSharingEdgesFillEachPixelOnce) {
  // A fan of triangles round an off-centre hub (as a disc's face is cut),
  // and a box split on its diagonal: every pixel of the whole is filled by
  // exactly one of them.
  std::vector<Vec2> fan;
  const Vec2 hub{11.3f, 8.7f};
  for (int i = 0; i < 9; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / 9.0f + 0.2f;
    fan.push_back({hub.x + 6.1f * std::cos(a), hub.y + 5.3f * std::sin(a)});
  }
  std::vector<std::vector<Vec2>> tris;
  for (size_t i = 0; i < fan.size(); ++i) tris.push_back({hub, fan[i], fan[(i + 1) % fan.size()]});
  const Vec2 box[4] = {{4.5f, 3.5f}, {19.5f, 3.5f}, {19.5f, 14.5f}, {4.5f, 14.5f}};
  std::vector<std::vector<Vec2>> boxTris = {{box[0], box[1], box[2]}, {box[0], box[2], box[3]}};
  for (const auto* set : {&tris, &boxTris}) {
    std::vector<int> count(kW * kH, 0);
    for (const auto& t : *set) {
      Picture p;
      p.filler().fill(t[0], t[1], t[2], kInk);
      for (int i = 0; i < kW * kH; ++i) count[static_cast<size_t>(i)] += p.px[static_cast<size_t>(i)] != kPaper;
    }
    int twice = 0, inside = 0;
    for (int c : count) twice += c > 1, inside += c == 1;
    EXPECT_EQ(twice, 0);
    EXPECT_GT(inside, 60);
  }
  // The box covers every pixel of its 15x11 centres, not one left out.
  Picture p;
  for (const auto& t : boxTris) p.filler().fill(t[0], t[1], t[2], kInk);
  int filled = 0;
  for (uint32_t v : p.px) filled += v != kPaper;
  EXPECT_EQ(filled, 15 * 11);
}

TEST(TriangleFill, DegenerateCornersFillNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    Vec2 a, b, c;
  };
  const Case cases[] = {
      {"all at one point", {10.5f, 8.5f}, {10.5f, 8.5f}, {10.5f, 8.5f}},
      {"on one line through centres", {4.5f, 3.5f}, {10.5f, 9.5f}, {16.5f, 15.5f}},
      {"two corners the same", {5, 5}, {15, 12}, {5, 5}},
      {"a corner not a number", {5, 5}, {nan, 12}, {15, 5}},
      {"a corner at infinity", {5, 5}, {15, 12}, {-inf, 5}},
      {"between pixel centres", {10.6f, 6.6f}, {11.4f, 6.6f}, {11.0f, 7.4f}},
      {"wholly off the picture", {30, 20}, {40, 25}, {35, 30}},
      {"wholly in the unclipped border", {0.2f, 0.2f}, {3.8f, 0.2f}, {0.2f, 17.8f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Picture p;
    p.filler().fill(k.a, k.b, k.c, kInk);
    for (uint32_t v : p.px) ASSERT_EQ(v, kPaper) << rows(p);
  }
}

TEST(TriangleFill, SeeThroughColoursBlendAndOpaqueOnesOverwrite) {
  const PixelLayout argb;  // alpha in the top byte, then red, green, blue
  struct Case {
    const char* name;
    Color color;
    uint32_t under, expect;
  };
  const Case cases[] = {
      {"opaque", {0, 1, 0, 1}, 0xff800000u, 0xff00ff00u},
      {"half see-through", {0, 0, 1, 128 / 255.0f}, 0xffff0000u, 0xff7f0080u},
      {"clear", {0, 0, 1, 0}, 0xffff0000u, 0xffff0000u},
      {"over a clear picture", {1, 1, 1, 128 / 255.0f}, 0x00000000u, 0x80808080u},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<uint32_t> px(16, k.under);
    TriangleFill f(px.data(), 4, 0, 0, 4, 4, argb);
    f.fill({-1, -1}, {9, -1}, {-1, 9}, k.color);
    EXPECT_EQ(px[0], k.expect) << std::hex << px[0];
  }
  // The channels land where the picture's layout puts them.
  const PixelLayout abgr{0, 8, 16, 24, true};
  EXPECT_EQ(abgr.pack({1, 0.5f, 0, 1}), 0xff0080ffu);
  const PixelLayout rgbx{24, 16, 8, 0, false};
  EXPECT_EQ(rgbx.pack({1, 0, 1, 0.5f}), 0xff00ff00u);
}

// A round outline of `n` corners about `c`, squashed and turned a little.
std::vector<Vec2> roundOutline(Vec2 c, float rx, float ry, int n, bool backwards = false) {
  std::vector<Vec2> out;
  for (int i = 0; i < n; ++i) {
    float a = 2 * kPi * static_cast<float>(backwards ? n - i : i) / static_cast<float>(n) + 0.3f;
    out.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
  }
  return out;
}

TEST(TriangleFill, AConvexOutlineFillsWhatItsFanOfTrianglesFills) {
  struct Case {
    const char* name;
    std::vector<Vec2> outline;
  };
  const Case cases[] = {
      {"a sixteen-sided round", roundOutline({12.2f, 9.1f}, 6.7f, 5.2f, 16)},
      {"the same wound backwards", roundOutline({12.2f, 9.1f}, 6.7f, 5.2f, 16, true)},
      {"a round reaching past the clip", roundOutline({6.0f, 5.0f}, 9.0f, 7.5f, 12)},
      {"a box with corners on centres", {{4.5f, 3.5f}, {17.5f, 3.5f}, {17.5f, 11.5f}, {4.5f, 11.5f}}},
      {"a quad with a level top and a slanted bottom", {{6.1f, 4.0f}, {15.3f, 4.0f}, {18.8f, 13.7f}, {5.2f, 9.4f}}},
      {"a pentagon with three corners in a line", {{5, 4}, {10, 4}, {15, 4}, {15, 12}, {5, 12}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Picture whole, fan;
    whole.filler().fillConvex(k.outline.data(), static_cast<int>(k.outline.size()), kInk);
    for (size_t i = 1; i + 1 < k.outline.size(); ++i)
      fan.filler().fill(k.outline[0], k.outline[i], k.outline[i + 1], kInk);
    EXPECT_EQ(rows(whole), rows(fan));
    EXPECT_NE(rows(whole), rows(Picture{})) << "something was filled";
  }
}

TEST(TriangleFill, ARingFillsItsOutlineLessItsHole) {
  struct Case {
    const char* name;
    std::vector<Vec2> outer, hole;
  };
  const Case cases[] = {
      {"concentric rounds", roundOutline({12, 9}, 7.3f, 5.6f, 16), roundOutline({12, 9}, 3.9f, 3.1f, 16)},
      {"a hole off the middle, wound the other way", roundOutline({11.6f, 8.8f}, 7.1f, 5.7f, 12),
       roundOutline({13.0f, 8.1f}, 2.6f, 2.4f, 7, true)},
      {"both reaching past the clip", roundOutline({7, 6}, 9.5f, 8.0f, 16), roundOutline({7, 6}, 4.5f, 4.0f, 16)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Picture ring, outer, hole;
    ring.filler().fillRing(k.outer.data(), static_cast<int>(k.outer.size()), k.hole.data(),
                           static_cast<int>(k.hole.size()), kInk);
    outer.filler().fillConvex(k.outer.data(), static_cast<int>(k.outer.size()), kInk);
    hole.filler().fillConvex(k.hole.data(), static_cast<int>(k.hole.size()), kInk);
    int wrong = 0, filled = 0, holes = 0;
    for (size_t i = 0; i < ring.px.size(); ++i) {
      const bool want = outer.px[i] != kPaper && hole.px[i] == kPaper;
      wrong += want != (ring.px[i] != kPaper);
      filled += want;
      holes += hole.px[i] != kPaper;
    }
    EXPECT_EQ(wrong, 0) << rows(ring);
    EXPECT_GT(filled, 0);
    EXPECT_GT(holes, 0) << "the hole shows in the clip";
  }
}

}  // namespace
