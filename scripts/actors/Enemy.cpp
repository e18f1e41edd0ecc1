/*
 * Finds its skeleton and the hero once at creation and uses both on contact. The drain does not
 * depend on onGround; the animation does.
 */
#include "actors/Enemy.h"

#include "engine/anim/skeleton_animation.h"
#include "engine/core/registry.h"
#include "engine/core/engine.h"

namespace {

constexpr const char* kHit = "Raje Hit";
constexpr const char* kRun = "Raje Run";
constexpr float kEnergyPerContact = 0.1f;

engine::Registration<Enemy> registration("Enemy", [](auto& t) {
  t.field("onGround", &Enemy::onGround).validate([](Enemy& e, engine::BindContext& ctx) {
    // Only a grounded soldier plays them; an airborne one may carry any skeleton.
    if (e.onGround) engine::requireAnimations(e, ctx, {kHit, kRun});
  });
});

}  // namespace

void Enemy::onCreate() {
  skeletonAnimation = getComponent<engine::SkeletonAnimation>();
  player = findLink<LevelHero>(engine());
}

void Enemy::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.compareTag("Player")) return;
  if (player) player->drainEnergy(kEnergyPerContact);
  if (onGround && skeletonAnimation) {
    // The hit replaces whatever track 0 is playing and runs once. The looping run is queued behind
    // it, since otherwise the soldier would not go back to running.
    skeletonAnimation->state().setAnimation(0, kHit, false);
    skeletonAnimation->state().addAnimation(0, kRun, true, 0);
  }
}
