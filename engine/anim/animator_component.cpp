/*
 * Connects an animator's states to the SkeletonAnimation on the same object. Entering a state
 * starts its animation there, and the completion event of that entry comes back as the signal that
 * "afterEnd" transitions wait for. Setup happens once, on whichever comes first of onCreate,
 * onUpdate or a call to animator(), so other code can set parameters before this component is
 * created.
 */
#include "engine/anim/animator_component.h"

#include "engine/anim/asset_folder.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace {

const anim_detail::AssetFolderRegistration<AnimatorData, AnimatorLoadResult> kAnimatorFolder(
    {"animators", "animator", "an animator"}, loadAnimatorFile);

const Registration<AnimatorComponent> kRegistration("Animator", [](auto& t) {
  t.field("controller", &AnimatorComponent::controller)
      .op("SetTrigger", &AnimatorComponent::setTrigger)
      .validate([](AnimatorComponent& a, BindContext& ctx) {
        // A controller with parameters only plays nothing, so it needs no SkeletonAnimation.
        if (!a.controller || a.controller->states.empty()) return;
        SkeletonAnimation* player = a.object().getComponent<SkeletonAnimation>();
        if (!player) {
          ctx.error("controller '" + a.controller.name + "' has states but the object has no SkeletonAnimation");
          return;
        }
        if (!player->skeleton) return;  // reported on the player
        for (const auto& s : a.controller->states)
          if (!player->skeleton->hasAnimation(s.animation))
            ctx.error("controller '" + a.controller.name + "', state '" + s.name + "' plays animation \"" +
                      s.animation + "\", which skeleton '" + player->skeleton.name + "' lacks");
      });
});

}  // namespace

Animator& AnimatorComponent::animator() {
  ensureReady();
  return animator_;
}

void AnimatorComponent::ensureReady() {
  if (ready_) return;
  // Set first, because setStateListener below calls play at once for the start state, and a call
  // to animator() from there must not begin the setup again. The controller is read only this
  // once; assigning another later does not reach the animator.
  ready_ = true;
  animator_.setData(controller.ptr);
  animator_.setStateListener([this](const AnimatorStateData& s) { play(s); });
}

void AnimatorComponent::play(const AnimatorStateData& s) {
  SkeletonAnimation* player = object().getComponent<SkeletonAnimation>();
  if (!player) return;
  AnimationState& st = player->state();
  const EntryId id = st.setAnimation(s.track, s.animation, s.loop);
  if (!id) return;  // the player has logged why
  // Marks the entry whose completion counts. Entering another state overwrites it, so a late event
  // from the previous entry no longer matches.
  playing_ = id;
  // The player may outlive this component; reach it through a handle. Only
  // the current state's entry counts: an old one may still run on another track.
  Handle<AnimatorComponent> self(this);
  st.setEntryListener(id, [self](const AnimationEvent& ev) {
    AnimatorComponent* a = self.get();
    if (a && ev.type == AnimationEventType::Complete && ev.entry == a->playing_) a->animator_.notifyAnimationEnded();
  });
}

void AnimatorComponent::onCreate() { ensureReady(); }

void AnimatorComponent::onUpdate() {
  ensureReady();
  animator_.update(time().deltaTime);
}

}  // namespace engine
