// The skeleton player component: plays a skeleton asset's animations on its
// object, advanced once per frame by scaled frame time, and keeps the posed
// shapes that the renderer fills (in the object's local space).
//
// Scene fields: "skeleton" (asset name, content/skeletons/<name>.json),
// "animation" (started on track 0 at creation; empty for none), "loop",
// "timeScale", "mix" (seconds over which a new animation blends in from the
// pose it replaced), "sortingLayer", "sortingOrder". The content check refuses an
// "animation" the skeleton lacks; game components that play fixed names
// declare them with requireAnimations() so the check finds those too.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_state.h"
#include "engine/anim/skeleton.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace engine {

class SkeletonAnimation : public Component {
public:
  Asset<SkeletonData> skeleton;
  std::string animation;
  bool loop = true;
  float timeScale = 1.0f;
  float mix = 0.08f;
  std::string sortingLayer = "Default";
  int sortingOrder = 0;

  // Ready from the first call on: the skeleton is in place and the starting
  // animation set, whichever component asks first.
  AnimationState& state();
  const std::shared_ptr<const SkeletonData>& skeletonData();

  // Swaps the skeleton (by asset name, or directly); every track ends.
  bool setSkeleton(const std::string& assetName);
  void setSkeletonData(std::shared_ptr<const SkeletonData> data);

  // Handler operations for content (track 0).
  void setAnimationLoop(const std::string& name) { state().setAnimation(0, name, true); }
  void setAnimationOnce(const std::string& name) { state().setAnimation(0, name, false); }

  // The pose and shapes as of the last after-frame update (or refreshPose()).
  void refreshPose();
  const SkeletonPose& pose() const { return pose_; }
  // Worked out from the pose when first asked for, so a frame nobody draws
  // does not pay for them.
  const std::vector<PosedShape>& shapes() const;

  void onCreate() override;
  void onUpdate() override;
  void onLateUpdate() override;

private:
  void ensureReady();
  void attach(std::shared_ptr<const SkeletonData> data);

  AnimationState state_;
  std::shared_ptr<const SkeletonData> data_;
  SkeletonPose pose_;
  mutable std::vector<PosedShape> shapes_;
  mutable bool shapesStale_ = false;
  bool ready_ = false;
};

// For validators of components that play fixed animation names on the
// skeleton player of their own object: reports each name its skeleton lacks.
void requireAnimations(Component& c, BindContext& ctx, std::initializer_list<const char*> names);

// Loads content/skeletons/<name>.json through the engine's asset cache.
std::shared_ptr<const SkeletonData> findSkeleton(Engine& engine, const std::string& name, std::string* error = nullptr);

}  // namespace engine
