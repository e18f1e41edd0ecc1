/*
 * Checks the skeleton code from JSON text to drawable shapes, using small hand-made figures whose
 * right answers can be worked out on paper. The path is parseSkeleton() to shared skeleton data,
 * then a SkeletonPose that is set up, animated and turned into world transforms, then poseShapes()
 * for the outlines. Signed triangle areas stand in for comparing triangles one by one, so they
 * catch gaps and reversed winding together. The rest feeds the loader broken, damaged and
 * oversized input and expects a refusal whose message starts with the file name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "anim/anim_fixtures.h"
#include "engine/anim/skeleton.h"
#include "engine/core/polygon.h"

using namespace engine;

namespace {

// Absolute slack for positions and areas of about unit size, wide enough for float rounding
// through a chain of rotations.
constexpr float kTol = 1e-4f;

void expectNear(Vec2 p, float x, float y) {
  EXPECT_NEAR(p.x, x, kTol);
  EXPECT_NEAR(p.y, y, kTol);
}

// Sums signed areas over index triples, so counter-clockwise triangles count as positive and
// clockwise ones as negative. The triangle (0,0), (1,0), (0,1) gives 0.5 and its reverse gives
// -0.5. An empty list gives 0, so a failed triangulation cannot pass as a filled shape.
float triangleArea(const std::vector<Vec2>& p, const std::vector<int>& tris) {
  float sum = 0.0f;
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    const auto a = p[tris[i]], b = p[tris[i + 1]], c = p[tris[i + 2]];
    sum += 0.5f * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
  }
  return sum;
}

}  // namespace

TEST(SkeletonLoad, ReadsBonesShapesAndAnimations) {
  auto sk = animtest::armSkeleton();
  ASSERT_EQ(sk->bones.size(), 3u);
  // Parents are held as indices into the bone list, and a parent comes before its children, so one
  // forward pass can compute world transforms.
  EXPECT_EQ(sk->bones[2].parent, 1);
  EXPECT_FLOAT_EQ(sk->bones[1].y, 1.0f);
  EXPECT_EQ(sk->name, "arm");
  EXPECT_TRUE(sk->hasAnimation("once"));
  // Animation names are matched with case, so a name in the wrong case counts as missing.
  EXPECT_FALSE(sk->hasAnimation("Once"));
  EXPECT_FLOAT_EQ(sk->findAnimation("loop")->duration, 0.4f);
  // Sorted by draw order: the circle (order 1, its list place) before the rect (order 5).
  ASSERT_EQ(sk->shapes.size(), 2u);
  EXPECT_EQ(sk->shapes[0].kind, ShapeKind::Circle);
  EXPECT_EQ(sk->shapes[0].color.g8(), 255);
  EXPECT_EQ(sk->shapes[0].color.a8(), 255);
  EXPECT_EQ(sk->shapes[1].kind, ShapeKind::Rect);
  EXPECT_EQ(sk->shapes[1].color.r8(), 255);
  EXPECT_EQ(sk->shapes[1].color.a8(), 0x80);
}

TEST(SkeletonPose, InterpolatesKeysLinearlyAndHoldsOutsideThem) {
  // Two keys share the time 0.6, which makes a jump: the value climbs to 30 just before it and
  // starts from 100 just after it.
  std::vector<AnimationKey> keys{{0.2f, 10.0f}, {0.6f, 30.0f}, {0.6f, 100.0f}, {1.0f, 0.0f}};
  EXPECT_FLOAT_EQ(sampleChannel(keys, 0.0f), 10.0f);  // before the first key
  // Halfway from 0.2 to 0.6, so 10 + 0.5 * (30 - 10) = 20.
  EXPECT_FLOAT_EQ(sampleChannel(keys, 0.4f), 20.0f);
  EXPECT_FLOAT_EQ(sampleChannel(keys, 0.8f), 50.0f);  // after the jump at 0.6
  EXPECT_FLOAT_EQ(sampleChannel(keys, 2.0f), 0.0f);   // after the last key
}

TEST(SkeletonPose, ChildFollowsParentRotation) {
  auto sk = animtest::armSkeleton();
  SkeletonPose pose;
  pose.setToSetup(*sk);
  pose.apply(*sk, *sk->findAnimation("bend"), 0.5f);  // upper at 45 degrees
  pose.updateWorld(*sk);
  // The upper bone starts at (0, 1) and the forearm sits one unit along it. At 45 degrees that
  // unit becomes (h, h) with h about 0.707, and the forearm's own unit adds the same step again
  // because it inherits the rotation.
  const float h = std::sqrt(0.5f);
  expectNear(pose.world[2].apply({0, 0}), h, 1.0f + h);
  expectNear(pose.world[2].apply({1, 0}), 2 * h, 1.0f + 2 * h);
  EXPECT_NEAR(pose.world[2].rotationDeg(), 45.0f, 1e-3f);
  // Keys add to the setup pose rather than replace it.
  pose.setToSetup(*sk);
  // The pose is reset first so that nothing of the bend is left. The bone's setup y is 1 and the
  // key track gives 0.25 at this time, hence 1.25.
  pose.apply(*sk, *sk->findAnimation("other"), 0.25f);
  EXPECT_FLOAT_EQ(pose.local[1].y, 1.25f);
  // Time is clamped into the animation.
  pose.apply(*sk, *sk->findAnimation("bend"), 7.0f);
  // At 7 s the animation is long over, so the pose is that of its end, with the upper bone at 90
  // degrees.
  EXPECT_FLOAT_EQ(pose.local[1].rotation, 90.0f);
}

TEST(SkeletonPose, ShapesComeOutInSkeletonSpaceAndDrawOrder) {
  auto sk = animtest::armSkeleton();
  SkeletonPose pose;
  pose.setToSetup(*sk);
  pose.apply(*sk, *sk->findAnimation("bend"), 1.0f);  // upper points straight up
  pose.updateWorld(*sk);
  auto shapes = poseShapes(*sk, pose);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0].kind, PosedShapeKind::Circle);
  // The circle is a single centre point plus a radius, placed at the upper bone's origin, which
  // the bend turns about and so does not move.
  expectNear(shapes[0].points[0], 0.0f, 1.0f);
  EXPECT_NEAR(shapes[0].radius, 0.25f, kTol);
  const PosedShape& rect = shapes[1];
  EXPECT_EQ(rect.kind, PosedShapeKind::Polygon);
  EXPECT_EQ(rect.order, 5);
  ASSERT_EQ(rect.points.size(), 4u);
  // The forearm runs from (0, 2) to (0, 3); the 0.2 wide rect is centred on it.
  expectNear(rect.points[0], 0.1f, 2.0f);
  // The outline runs counter-clockwise from the corner at local (0, -0.1). A quarter turn takes
  // (x, y) to (-y, x), so that corner lands at (0.1, 2) and the opposite one, local (1, 0.1), at
  // (-0.1, 3).
  expectNear(rect.points[2], -0.1f, 3.0f);
  EXPECT_NEAR(triangleArea(rect.points, rect.triangles), 0.2f, kTol);
}

TEST(SkeletonPose, ScaledAndMirroredBonesKeepRadiiAndWinding) {
  // A negative x scale mirrors the figure. Left alone, that would reverse the winding of the
  // outline and could turn a scaled radius negative.
  auto r = parseSkeleton(R"({"bones": [{"name": "root", "scale": [-2, 2]}],
    "shapes": [{"bone": "root", "kind": "rect", "width": 1, "height": 1},
               {"bone": "root", "kind": "capsule", "from": [0, 0], "to": [1, 0], "radius": 0.1}]})",
                         "m.json");
  ASSERT_TRUE(r) << r.error;
  SkeletonPose pose;
  // The pose goes in without setToSetup(), and the sizes expected below show that the root's setup
  // scale is used all the same.
  pose.updateWorld(*r.data);
  auto shapes = poseShapes(*r.data, pose);
  // The 1 by 1 rect becomes 2 by 2. Without a correction for mirroring, the sum would come out as
  // -4.
  EXPECT_NEAR(triangleArea(shapes[0].points, shapes[0].triangles), 4.0f, kTol);  // positive: still CCW
  EXPECT_EQ(shapes[1].kind, PosedShapeKind::Capsule);
  expectNear(shapes[1].points[1], -2.0f, 0.0f);
  // The end point keeps the sign of the scale, 1 * -2 = -2, but the radius takes its magnitude,
  // 0.1 * 2 = 0.2.
  EXPECT_NEAR(shapes[1].radius, 0.2f, kTol);
}

TEST(SkeletonShapes, RoundRectsAndConcavePolygonsFillTheirArea) {
  auto r = parseSkeleton(R"({"bones": [{"name": "root"}], "shapes": [
      {"bone": "root", "kind": "roundrect", "width": 2, "height": 1, "radius": 0.25},
      {"bone": "root", "kind": "polygon", "points": [[0,0], [0,2], [1,2], [1,1], [2,1], [2,0]]},
      {"bone": "root", "kind": "line", "from": [0, 0], "to": [0, 1], "width": 0.1}]})",
                         "s.json");
  ASSERT_TRUE(r) << r.error;
  const auto& round = r.data->shapes[0];
  // Eight points would be two per corner, which is a plain cut corner. More than that means the
  // arcs are really divided.
  EXPECT_GT(round.points.size(), 8u);
  const float pi = 3.14159265f;
  // Tessellated corners lose a little area against true arcs.
  EXPECT_NEAR(triangleArea(round.points, round.triangles), 2.0f - (4 - pi) * 0.0625f, 0.01f);
  const auto& ell = r.data->shapes[1];  // given clockwise, stored counter-clockwise
  // A simple outline of n points splits into n - 2 triangles, so the six corners give four. The
  // area is the 2 by 2 square less the missing 1 by 1 corner, which is 3.
  EXPECT_EQ(ell.triangles.size(), 4u * 3u);
  EXPECT_NEAR(triangleArea(ell.points, ell.triangles), 3.0f, kTol);
  EXPECT_EQ(r.data->shapes[2].kind, ShapeKind::Capsule);
  // A line is stored as a capsule, so its width of 0.1 becomes a radius of half that.
  EXPECT_FLOAT_EQ(r.data->shapes[2].radius, 0.05f);
}

// One refused input. The struct holds bare pointers, so the texts must outlive the tests; literals
// and namespace-scope strings do.
struct BadAsset {
  const char* label;
  const char* json;
  const char* message;  // must appear in the error
};

// GoogleTest finds this function by the argument's type and prints the label, in place of a dump
// of the struct's bytes.
void PrintTo(const BadAsset& c, std::ostream* os) { *os << c.label; }

class SkeletonBadAsset : public ::testing::TestWithParam<BadAsset> {};

TEST_P(SkeletonBadAsset, IsRefusedWithAMessageNamingFileAndFault) {
  const BadAsset& c = GetParam();
  auto r = parseSkeleton(c.json, "content/skeletons/bad.json");
  EXPECT_FALSE(r);
  // Searching backwards from position 0 can match only at the very start, so this is a starts-with
  // check.
  EXPECT_EQ(r.error.rfind("content/skeletons/bad.json: ", 0), 0u) << r.error;
  EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
}

// A macro rather than a constant, because neighbouring string literals join at compile time and
// BadAsset needs a plain const char*.
#define ONE_BONE R"("bones": [{"name": "root"}])"

// The 100000 brackets sit inside the outer object, which makes the 100001 levels that the message
// reports. Kept at namespace scope because the case below stores only its c_str().
const std::string kDeepSkeleton = R"({"bones": )" + std::string(100000, '[') + std::string(100000, ']') + "}";

// Each label becomes part of a test name, so labels must be unique and use only letters, digits
// and underscores. Apart from its one fault a case should be valid, or another check may refuse it
// first with a different message.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkeletonBadAsset,
    ::testing::Values(
        BadAsset{"NotJson", "{\"bones\": [", "not valid JSON"},
        BadAsset{"NestedTooDeep", kDeepSkeleton.c_str(), "nested 100001 levels deep, more than the 200 allowed"},
        BadAsset{"TopLevelArray", "[]", "must be an object"},
        BadAsset{"NoBones", "{}", "\"bones\" must be a non-empty list"},
        BadAsset{"UnknownTopField", "{" ONE_BONE R"(, "bone": []})", "unknown field \"bone\""},
        BadAsset{"ParentAfterChild",
                 R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "hand"}, {"name": "hand", "parent": "root"}]})",
                 "bone 1 (\"arm\"): parent \"hand\" is not a bone listed before it"},
        BadAsset{"DuplicateBone", R"({"bones": [{"name": "root"}, {"name": "root", "parent": "root"}]})",
                 "bone 1 (\"root\"): a second bone with this name"},
        BadAsset{"SecondRoot", R"({"bones": [{"name": "root"}, {"name": "arm"}]})",
                 "only the first bone may lack a parent"},
        BadAsset{"BoneNumberAsText", R"({"bones": [{"name": "root", "x": "1"}]})",
                 "bone 0 (\"root\"): field \"x\" must be a number"},
        BadAsset{"ShapeOnUnknownBone", "{" ONE_BONE R"(, "shapes": [{"bone": "leg", "kind": "circle", "radius": 1}]})",
                 "shape 0: unknown bone \"leg\""},
        BadAsset{"UnknownKind", "{" ONE_BONE R"(, "shapes": [{"bone": "root", "kind": "star"}]})",
                 "shape 0 (on bone \"root\"): unknown kind \"star\""},
        BadAsset{"BadColour",
                 "{" ONE_BONE R"(, "shapes": [{"bone": "root", "kind": "circle", "radius": 1, "color": "#12345"}]})",
                 "field \"color\" must be"},
        BadAsset{"ColourPartTooBig",
                 "{" ONE_BONE R"(, "shapes": [{"bone": "root", "kind": "circle", "radius": 1, "color": [0, 255, 0]}]})",
                 "field \"color\" must be"},
        BadAsset{"FlatRect", "{" ONE_BONE R"(, "shapes": [{"bone": "root", "kind": "rect", "width": 1, "height": 0}]})",
                 "field \"height\" must be above 0"},
        BadAsset{"CircleWithWidth",
                 "{" ONE_BONE R"(, "shapes": [{"bone": "root", "kind": "circle", "radius": 1, "width": 2}]})",
                 "unknown field \"width\""},
        BadAsset{"TwoPointPolygon",
                 "{" ONE_BONE R"(, "shapes": [{"bone": "root", "kind": "polygon", "points": [[0,0],[1,1]]}]})",
                 "a polygon needs at least 3 points"},
        BadAsset{"BowTie",
                 "{" ONE_BONE
                 R"(, "shapes": [{"bone": "root", "kind": "polygon", "points": [[0,0],[1,1],[1,0],[0,1]]}]})",
                 "crosses itself"},
        BadAsset{"CapsuleWithoutEnd",
                 "{" ONE_BONE R"(, "shapes": [{"bone": "root", "kind": "capsule", "from": [0,0], "radius": 1}]})",
                 "needs \"from\" and \"to\""},
        BadAsset{"ZeroDuration", "{" ONE_BONE R"(, "animations": {"Run": {"duration": 0}}})",
                 "animation \"Run\": field \"duration\" must be above 0"},
        BadAsset{"KeyPastEnd",
                 "{" ONE_BONE
                 R"(, "animations": {"Run": {"duration": 0.5, "bones": {"root": [{"time": 0, "x": 0}, {"time": 0.7, "x": 1}]}}}})",
                 "animation \"Run\", bone \"root\", key 1: time 0.7 lies outside the animation's 0-0.5 s"},
        BadAsset{"KeysGoingBack",
                 "{" ONE_BONE
                 R"(, "animations": {"Run": {"duration": 1, "bones": {"root": [{"time": 0.5, "x": 0}, {"time": 0.2, "x": 1}]}}}})",
                 "key 1: key times must not go down"},
        BadAsset{"KeyOnUnknownBone",
                 "{" ONE_BONE R"(, "animations": {"Run": {"duration": 1, "bones": {"tail": [{"time": 0, "x": 0}]}}}})",
                 "animation \"Run\", bone \"tail\": unknown bone"},
        BadAsset{"TypoInKey",
                 "{" ONE_BONE
                 R"(, "animations": {"Run": {"duration": 1, "bones": {"root": [{"time": 0, "rotaton": 5}]}}}})",
                 "key 0: unknown field \"rotaton\""},
        BadAsset{"KeyWithoutChannel",
                 "{" ONE_BONE R"(, "animations": {"Run": {"duration": 1, "bones": {"root": [{"time": 0}]}}}})",
                 "the key sets no channel"},
        BadAsset{"ScaleTwice",
                 "{" ONE_BONE
                 R"(, "animations": {"Run": {"duration": 1, "bones": {"root": [{"time": 0, "scale": 1, "scaleX": 2}]}}}})",
                 "not both"}),
    [](const ::testing::TestParamInfo<BadAsset>& info) { return std::string(info.param.label); });

TEST(SkeletonLoad, MissingFileSaysSo) {
  auto r = loadSkeletonFile("/nonexistent/dir/nobody.json");
  EXPECT_FALSE(r);
  EXPECT_EQ(r.error, "/nonexistent/dir/nobody.json: cannot open the skeleton file");
}

TEST(SkeletonShapes, TriangulationRefusesDegenerateOutlines) {
  // Points on one line enclose no area and the second outline crosses itself. Both are reported by
  // an empty triangle list, not by an error value.
  EXPECT_TRUE(triangulatePolygon({{0, 0}, {1, 0}, {2, 0}}).empty());
  EXPECT_TRUE(triangulatePolygon({{0, 0}, {1, 1}, {1, 0}, {0, 1}}).empty());
  // A corner on a straight edge is skipped, not refused.
  std::vector<Vec2> square{{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}};
  auto tris = triangulatePolygon(square);
  EXPECT_NEAR(triangleArea(square, tris), 1.0f, kTol);
}

TEST(SkeletonLoad, DamagedFilesNeverCrashTheLoader) {
  // Byte flips, cuts and splices of a real asset: each either loads or says
  // what is wrong; the sanitizers watch for anything worse.
  const std::string good = animtest::kArmSkeleton;
  // A fixed seed repeats the same sequence of numbers from run to run, so a failing text can be
  // produced again. The unsigned arithmetic wraps at 32 bits by definition.
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  const char alphabet[] = "{}[]\",:0123456789.-e truefalsnul#abcdef\\";
  int refused = 0;
  for (int i = 0; i < 600; ++i) {
    std::string text = good;
    const int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t at = next() % text.size();
      switch (next() % 3) {
        // The array size counts the terminating zero, so one is taken off to draw from the visible
        // characters alone.
        case 0: text[at] = alphabet[next() % (sizeof(alphabet) - 1)]; break;
        // Erasing past the end is cut off at the end of the string, so a cut near the tail needs
        // no check of its own.
        case 1: text.erase(at, 1 + next() % 8); break;
        default: text.insert(at, text.substr(next() % text.size(), 1 + next() % 12)); break;
      }
      // The next edit takes a remainder by the text's size, which would divide by zero on an empty
      // string.
      if (text.empty()) text = "{";
    }
    auto r = parseSkeleton(text, "m.json");
    if (!r) {
      ++refused;
      EXPECT_EQ(r.error.rfind("m.json: ", 0), 0u) << r.error;
    }
  }
  EXPECT_GT(refused, 300);  // most damage is caught, not read as something else
}

TEST(SkeletonLoad, OversizedOutlinesAreRefusedRatherThanSlowlyFilled) {
  std::string pts;
  for (int i = 0; i < 300; ++i) {
    // The points lie 1.2 degrees apart on a unit circle, a simple convex outline. Its 300 points
    // are the fault here, since the limit is 256.
    const float a = 6.2831853f * static_cast<float>(i) / 300.0f;
    pts += (i ? "," : "") + std::string("[") + std::to_string(std::cos(a)) + "," + std::to_string(std::sin(a)) + "]";
  }
  auto r = parseSkeleton(R"({"bones": [{"name": "root"}], "shapes": [{"bone": "root", "kind": "polygon", "points": [)" +
                             pts + "]}]}",
                         "big.json");
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("at most 256 points"), std::string::npos) << r.error;
}
