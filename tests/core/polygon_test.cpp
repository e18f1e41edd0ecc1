// The one polygon filler that colliders and drawing share: simple outlines of
// either winding fill exactly their inside; an outline that crosses itself
// fills nothing, whether or not its corners all turn the same way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/polygon.h"

using namespace engine;

namespace {

float filledArea(const std::vector<Vec2>& p, const std::vector<int>& tris) {
  float sum = 0;
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    Vec2 a = p[tris[i]], b = p[tris[i + 1]], c = p[tris[i + 2]];
    float twice = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    EXPECT_GT(twice, 0.0f) << "triangle " << i / 3 << " is not counter-clockwise";
    sum += 0.5f * twice;
  }
  return sum;
}

std::vector<Vec2> reversed(std::vector<Vec2> p) { return {p.rbegin(), p.rend()}; }

// Corners of a five-pointed star taken every second one: every turn goes the
// same way, so a convexity test alone would take it for a pentagon.
std::vector<Vec2> pentagram() {
  std::vector<Vec2> p;
  for (int i = 0; i < 5; ++i) {
    float a = (90.0f + 144.0f * static_cast<float>(i)) * kDegToRad;
    p.push_back({std::cos(a), std::sin(a)});
  }
  return p;
}

struct OutlineCase {
  std::string name;
  std::vector<Vec2> outline;
  float area;  // 0: nothing to fill
};

TEST(PolygonFill, FillsSimpleOutlinesExactlyAndRefusesCrossingOnes) {
  const std::vector<Vec2> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<Vec2> ell{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  const std::vector<Vec2> bowTie{{0, 0}, {1, 1}, {1, 0}, {0, 1}};
  const OutlineCase cases[] = {
      {"square", square, 1},
      {"square clockwise", reversed(square), 1},
      {"concave L", ell, 3},
      {"concave L clockwise", reversed(ell), 3},
      {"corner on an edge", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}}, 1},
      {"bow tie", bowTie, 0},
      {"pentagram", pentagram(), 0},
      {"flat", {{0, 0}, {1, 0}, {2, 0}}, 0},
      {"two corners", {{0, 0}, {1, 0}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> tris = triangulatePolygon(c.outline);
    if (c.area == 0) {
      EXPECT_TRUE(tris.empty());
      continue;
    }
    ASSERT_FALSE(tris.empty());
    EXPECT_NEAR(filledArea(c.outline, tris), c.area, 1e-5f);
    EXPECT_NEAR(std::fabs(signedArea(c.outline)), c.area, 1e-5f);
  }
  EXPECT_TRUE(outlineCrossesItself(pentagram()));
  EXPECT_FALSE(outlineCrossesItself(ell));
}

}  // namespace
