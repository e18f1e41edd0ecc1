// Skeleton assets (bones, the filled shapes drawn on them, named animations of
// keyed bone poses) and the pose evaluation that turns them into shapes the
// renderer can fill without knowing anything about bones.
//
// File format, content/skeletons/<name>.json (angles in degrees, counter-
// clockwise; lengths in world units; y points up; origin at the feet):
//
//   {
//     "bones": [                        // a parent must come before its children
//       {"name": "root"},
//       {"name": "hip", "parent": "root", "x": 0, "y": 0.9, "rotation": 90,
//        "scale": 1, "length": 0.3}     // "scale" is a number or [sx, sy]
//     ],
//     "shapes": [                       // in bone space; drawn by ascending "order"
//       {"bone": "hip", "kind": "rect", "x": 0.15, "y": 0, "width": 0.3,
//        "height": 0.2, "rotation": 0, "color": "#3060c0", "order": 2},
//       {"kind": "roundrect", ... same as rect ..., "radius": 0.05},
//       {"kind": "circle", "x": 0, "y": 0, "radius": 0.1},
//       {"kind": "polygon", "points": [[0,0], [0.2,0], [0.1,0.1]], "x": 0,
//        "y": 0, "rotation": 0},        // simple outline, either winding
//       {"kind": "capsule", "from": [0,0], "to": [0.3,0], "radius": 0.04},
//       {"kind": "line", "from": [0,0], "to": [0.3,0], "width": 0.02}
//     ],
//     "animations": {
//       "Run": {"duration": 0.5, "bones": {
//         "hip": [{"time": 0, "rotation": 5, "y": 0.02},
//                 {"time": 0.25, "rotation": -5, "scale": 1.1}]}}
//     }
//   }
//
// Colours are "#rrggbb", "#rrggbbaa" or [r, g, b] / [r, g, b, a] with parts
// from 0 to 1, as in scene files. "order" defaults to the shape's place in the list. Keyed values are
// relative to the bone's setup pose: rotation, x and y are added to it, scale
// ("scale", or "scaleX"/"scaleY") multiplies it. A key may carry any subset of
// the channels; each channel is interpolated linearly between the keys that
// carry it and holds its first/last value outside them. Key times rise
// (equal times make a jump) and lie within [0, duration]. Unknown fields are
// refused so that a typo does not silently do nothing. Limits: 512 bones, 256
// corners per polygon, draw orders within +-1000000.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

// 2D affine transform: maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct BoneTransform {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

  static BoneTransform fromLocal(float x, float y, float rotationDeg, float scaleX, float scaleY);
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this * child: the child's transform expressed in this one's parent space.
  BoneTransform operator*(const BoneTransform& child) const;
  float rotationDeg() const;
  // Geometric mean of the axis scales; used for radii.
  float uniformScale() const;
};

struct BoneData {
  std::string name;
  int parent = -1;
  float x = 0.0f;
  float y = 0.0f;
  float rotation = 0.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float length = 0.0f;
};

enum class ShapeKind { Rect, RoundRect, Circle, Polygon, Capsule };

struct ShapeData {
  ShapeKind kind = ShapeKind::Rect;
  int bone = 0;
  Color color;
  int order = 0;
  // Bone space. Rect, RoundRect and Polygon: the outline, counter-clockwise
  // (round corners already tessellated); Circle: the centre; Capsule: both ends.
  std::vector<Vec2> points;
  // Outline kinds: index triples into `points` that fill the outline.
  std::vector<int> triangles;
  float radius = 0.0f;  // Circle and Capsule
};

enum class BoneChannel { Rotation = 0, X, Y, ScaleX, ScaleY };
inline constexpr int kBoneChannelCount = 5;

struct AnimationKey {
  float time = 0.0f;
  float value = 0.0f;
};

struct BoneTimeline {
  int bone = 0;
  std::array<std::vector<AnimationKey>, kBoneChannelCount> channels;
};

struct AnimationData {
  std::string name;
  float duration = 0.0f;
  std::vector<BoneTimeline> timelines;
};

struct SkeletonData {
  static constexpr const char* kAssetKind = "skeleton";

  std::string name;    // the asset name ("raje")
  std::string source;  // the file it came from, for messages
  std::vector<BoneData> bones;
  std::vector<ShapeData> shapes;  // sorted by draw order, stable
  std::map<std::string, AnimationData, std::less<>> animations;

  int findBone(std::string_view boneName) const;
  const AnimationData* findAnimation(std::string_view animationName) const;
  bool hasAnimation(std::string_view animationName) const { return findAnimation(animationName) != nullptr; }
  std::vector<std::string> animationNames() const;
};

// A load either gives data or a message naming the file and what is wrong.
struct SkeletonLoadResult {
  std::shared_ptr<const SkeletonData> data;
  std::string error;
  explicit operator bool() const { return data != nullptr; }
};

// `sourceName` is used in messages and kept in SkeletonData::source.
SkeletonLoadResult parseSkeleton(std::string_view jsonText, const std::string& sourceName);
// Messages name `sourceName`, or the path when it is empty.
SkeletonLoadResult loadSkeletonFile(const std::string& path, const std::string& sourceName = {});

// The local pose of every bone plus the world (skeleton-space) transforms
// derived from it.
struct BonePose {
  float x = 0.0f;
  float y = 0.0f;
  float rotation = 0.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
};

struct SkeletonPose {
  std::vector<BonePose> local;
  std::vector<BoneTransform> world;

  void setToSetup(const SkeletonData& skeleton);
  // Overrides every channel the animation keys with its value at `time`
  // (clamped into [0, duration]); channels it does not key are left alone.
  void apply(const SkeletonData& skeleton, const AnimationData& animation, float time);
  void updateWorld(const SkeletonData& skeleton);
};

// Value of a keyed channel at `time`; the keys must be non-empty.
float sampleChannel(const std::vector<AnimationKey>& keys, float time);

// What the renderer fills, in skeleton space, in draw order.
enum class PosedShapeKind {
  Polygon,  // `points` is the outline; fill the `triangles` (index triples)
  Circle,   // `points[0]` is the centre, `radius` the radius
  Capsule,  // `points[0]` and `points[1]` are the ends, `radius` the half width
};

struct PosedShape {
  PosedShapeKind kind = PosedShapeKind::Polygon;
  std::vector<Vec2> points;
  std::vector<int> triangles;
  float radius = 0.0f;
  Color color;
  int order = 0;
};

// Reuses `out`'s storage; the result is sorted by `order`.
void poseShapes(const SkeletonData& skeleton, const SkeletonPose& pose, std::vector<PosedShape>& out);
std::vector<PosedShape> poseShapes(const SkeletonData& skeleton, const SkeletonPose& pose);

}  // namespace engine
