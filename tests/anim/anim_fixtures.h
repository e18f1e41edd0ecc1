// Small skeletons shared by the animation tests.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/anim/skeleton.h"

namespace animtest {

// An arm of two bones over a root, with animations of known durations:
// "once" 0.5 s, "loop" 0.4 s, "other" 1.0 s, "bend" (upper arm 0 -> 90 deg over
// 1 s), "wave" (only the forearm, 1 s).
inline const char* kArmSkeleton = R"({
  "bones": [
    {"name": "root"},
    {"name": "upper", "parent": "root", "x": 0, "y": 1, "length": 1},
    {"name": "lower", "parent": "upper", "x": 1, "y": 0, "length": 1}
  ],
  "shapes": [
    {"bone": "lower", "kind": "rect", "x": 0.5, "y": 0, "width": 1, "height": 0.2, "color": "#ff000080", "order": 5},
    {"bone": "upper", "kind": "circle", "x": 0, "y": 0, "radius": 0.25, "color": [0, 1, 0]}
  ],
  "animations": {
    "once":  {"duration": 0.5, "bones": {"upper": [{"time": 0, "rotation": 0}, {"time": 0.5, "rotation": 10}]}},
    "loop":  {"duration": 0.4, "bones": {"upper": [{"time": 0, "rotation": 0}, {"time": 0.4, "rotation": 20}]}},
    "other": {"duration": 1.0, "bones": {"upper": [{"time": 0, "y": 0}, {"time": 1, "y": 1}]}},
    "bend":  {"duration": 1.0, "bones": {"upper": [{"time": 0, "rotation": 0}, {"time": 1, "rotation": 90}]}},
    "wave":  {"duration": 1.0, "bones": {"lower": [{"time": 0, "rotation": -90}, {"time": 1, "rotation": -90}]}}
  }
})";

inline std::shared_ptr<const engine::SkeletonData> armSkeleton() {
  auto r = engine::parseSkeleton(kArmSkeleton, "arm.json");
  if (!r) throw std::runtime_error(r.error);
  return r.data;
}

}  // namespace animtest
