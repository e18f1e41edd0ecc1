// The climbing hero: climbs along his own up axis by himself, leaps left or
// right while a relay button is held, and is thrown back (against the way he
// faces, with a small lift) for a moment after each hurt. He never turns.
#pragma once

#include <string>

#include "engine/core/handle.h"
#include "heroes/climber/ClimberKit.h"
#include "heroes/shared/CreepHero.h"

namespace engine {
class AnimatorComponent;
class SkeletonAnimation;
}  // namespace engine

class Controls2 : public CreepHero {
public:
  Controls2();

  bool moverightPelmo = false;
  bool moveleftPelmar = false;
  static float move;
  static engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
  engine::Handle<LevelManager2> theLevelManager;

  static void PelmagPlayerHit1();
  static void PelmagPlayerEndCr();
  static void PelmagPlayerWin();

  void onCreate() override;
  void onUpdate() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;
  void onCollisionEnter2D(const engine::Contact2D& contact) override;

  void hitReaction() override { PelmagPlayerHit1(); }
  void stopRun() override { move = 0; }
  void playAnimation(const std::string& name, bool loop, const std::string& then = {}) override;

private:
  engine::Handle<engine::AnimatorComponent> anim;
  bool sliding = false;
  bool _playanim = false;
  bool _playanim1 = false;
};
