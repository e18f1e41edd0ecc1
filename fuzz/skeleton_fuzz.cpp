// Skeleton files. Whatever is accepted is posed through each of its animations,
// as the player does, so an index or a key the parser let through that the
// player cannot take shows up here.
#include <cstdlib>

#include "engine/anim/skeleton.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::quietLog();
  auto r = engine::parseSkeleton(fuzzing::asText(data, size), "skeletons/fuzz.json");
  if (!r) {
    if (r.error.rfind("skeletons/fuzz.json: ", 0) != 0) std::abort();
    return 0;
  }
  const engine::SkeletonData& sk = *r.data;
  for (size_t i = 0; i < sk.bones.size(); ++i)
    if (sk.bones[i].parent >= static_cast<int>(i) || (i > 0 && sk.bones[i].parent < 0)) std::abort();
  for (const auto& shape : sk.shapes)
    if (shape.bone < 0 || shape.bone >= static_cast<int>(sk.bones.size())) std::abort();
  engine::SkeletonPose pose;
  for (const auto& [name, anim] : sk.animations) {
    pose.setToSetup(sk);
    for (float t : {-1.0f, 0.0f, anim.duration * 0.5f, anim.duration, anim.duration + 1.0f}) {
      pose.apply(sk, anim, t);
      pose.updateWorld(sk);
    }
  }
  return 0;
}
