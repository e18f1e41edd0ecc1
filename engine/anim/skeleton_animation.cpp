/*
 * Plays skeleton animations on a scene object and supplies the posed shapes to draw. The first
 * use, through onCreate or an accessor, runs ensureReady, which attaches the skeleton and starts
 * the configured animation. Each frame onUpdate advances state_, then onLateUpdate writes its
 * result into pose_ and marks the shapes stale; shapes() rebuilds them only when asked. Scene
 * loading checks animation names through the registration and requireAnimations.
 */
#include "engine/anim/skeleton_animation.h"

#include <set>

#include "engine/anim/asset_folder.h"
#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace {

const anim_detail::AssetFolderRegistration<SkeletonData, SkeletonLoadResult> kSkeletonFolder(
    {"skeletons", "skeleton", "a skeleton"}, loadSkeletonFile);

std::string listOf(const SkeletonData& sk) {
  std::string out;
  for (const auto& n : sk.animationNames()) out += (out.empty() ? "\"" : ", \"") + n + "\"";
  return out.empty() ? "none" : out;
}

const Registration<SkeletonAnimation> kRegistration("SkeletonAnimation", [](auto& t) {
  t.field("skeleton", &SkeletonAnimation::skeleton)
      .field("animation", &SkeletonAnimation::animation)
      .field("loop", &SkeletonAnimation::loop)
      .field("timeScale", &SkeletonAnimation::timeScale)
      .field("mix", &SkeletonAnimation::mix)
      .field("sortingLayer", &SkeletonAnimation::sortingLayer)
      .field("sortingOrder", &SkeletonAnimation::sortingOrder)
      .op("SetAnimationLoop", &SkeletonAnimation::setAnimationLoop)
      .op("SetAnimationOnce", &SkeletonAnimation::setAnimationOnce)
      .validate([](SkeletonAnimation& s, BindContext& ctx) {
        if (s.animation.empty()) return;
        // An empty name means no skeleton was chosen. A name without loaded data passes here
        // without an error, since there are no animations to compare with.
        if (s.skeleton.name.empty()) {
          ctx.error("field 'animation' names \"" + s.animation + "\" but no skeleton is set");
        } else if (s.skeleton && !s.skeleton->hasAnimation(s.animation)) {
          ctx.error("field 'animation': skeleton '" + s.skeleton.name + "' has no animation \"" + s.animation +
                    "\" (it has " + listOf(*s.skeleton.get()) + ")");
        }
      });
});

}  // namespace

// The cast is unchecked, so whatever is stored under this asset kind must be a SkeletonData.
std::shared_ptr<const SkeletonData> findSkeleton(Engine& engine, const std::string& name, std::string* error) {
  return std::static_pointer_cast<const SkeletonData>(engine.asset(SkeletonData::kAssetKind, name, error));
}

// The listener and the default mix are set before attach, because attach may already start an
// animation, whose errors should be reported and which should see the configured mix.
void SkeletonAnimation::ensureReady() {
  if (ready_) return;
  ready_ = true;
  // A game that keeps asking for a missing name would otherwise fill the log.
  auto reported = std::make_shared<std::set<std::string>>();
  state_.setErrorListener([this, reported](const std::string& message) {
    // Each distinct message is logged once, and after 64 of them nothing more is logged, which
    // also bounds the set's size.
    if (reported->size() < 64 && reported->insert(message).second)
      Log::warning("SkeletonAnimation on '" + object().path() + "': " + message);
  });
  state_.setDefaultMix(mix);
  attach(skeleton.ptr);
}

// Restarts the configured animation on track 0 and poses at once, so shapes() matches the new
// skeleton without waiting for a frame.
void SkeletonAnimation::attach(std::shared_ptr<const SkeletonData> data) {
  data_ = std::move(data);
  state_.setSkeleton(data_);
  if (data_ && !animation.empty()) state_.setAnimation(0, animation, loop);
  refreshPose();
}

AnimationState& SkeletonAnimation::state() {
  ensureReady();
  return state_;
}

const std::shared_ptr<const SkeletonData>& SkeletonAnimation::skeletonData() {
  ensureReady();
  return data_;
}

// An unknown name logs a warning and returns false with the current skeleton still playing; the
// fields change only after the lookup succeeds.
bool SkeletonAnimation::setSkeleton(const std::string& assetName) {
  ensureReady();
  std::string err;
  auto data = findSkeleton(engine(), assetName, &err);
  if (!data) {
    Log::warning("SkeletonAnimation on '" + object().path() + "': " +
                 (err.empty() ? "unknown skeleton '" + assetName + "'" : err));
    return false;
  }
  skeleton.name = assetName;
  skeleton.ptr = std::const_pointer_cast<SkeletonData>(data);
  attach(std::move(data));
  return true;
}

// Null is accepted: it clears the name, and attach then empties the shapes.
void SkeletonAnimation::setSkeletonData(std::shared_ptr<const SkeletonData> data) {
  ensureReady();
  skeleton.name = data ? data->name : std::string();
  skeleton.ptr = std::const_pointer_cast<SkeletonData>(data);
  attach(std::move(data));
}

// Without a skeleton the old shapes are dropped and the flag is cleared, so the last drawn figure
// does not linger.
void SkeletonAnimation::refreshPose() {
  if (!data_) {
    shapes_.clear();
    shapesStale_ = false;
    return;
  }
  state_.apply(pose_);
  shapesStale_ = true;
}

// Several calls between two poses cost one rebuild. The returned reference is to storage that is
// refilled later, so copy it to keep a frame's shapes.
const std::vector<PosedShape>& SkeletonAnimation::shapes() const {
  if (shapesStale_) {
    shapesStale_ = false;
    if (data_) poseShapes(*data_, pose_, shapes_);
  }
  return shapes_;
}

void SkeletonAnimation::onCreate() { ensureReady(); }

void SkeletonAnimation::onUpdate() {
  ensureReady();
  // Passed on every frame so that a change to the mix field during play takes effect.
  state_.setDefaultMix(mix);
  state_.update(time().deltaTime * timeScale);
}

// Posing after every frame update lets an animation set this frame show at once.
void SkeletonAnimation::onLateUpdate() { refreshPose(); }

// Looks for the player on the component's own object first, then among its children. Every missing
// name gets its own error, so one load shows them all.
void requireAnimations(Component& c, BindContext& ctx, std::initializer_list<const char*> names) {
  SkeletonAnimation* player = c.object().getComponent<SkeletonAnimation>();
  if (!player) player = c.object().getComponentInChildren<SkeletonAnimation>(true);
  if (!player) {
    ctx.error("needs a SkeletonAnimation on its object to play its animations");
    return;
  }
  if (player->skeleton.name.empty()) {
    ctx.error("its SkeletonAnimation has no skeleton to play its animations on");
    return;
  }
  if (!player->skeleton) return;  // a broken skeleton is reported on the player itself
  for (const char* n : names)
    if (!player->skeleton->hasAnimation(n))
      ctx.error("plays animation \"" + std::string(n) + "\", which skeleton '" + player->skeleton.name + "' lacks");
}

}  // namespace engine
