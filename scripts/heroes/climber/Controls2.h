// The climbing hero: climbs along his own up axis by himself, leaps left or
// right while a relay button is held, and is thrown back (against the way he
// faces, with a small lift) for a moment after each hurt. He never turns.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/platform/focus_pause.h"
#include "presentation/JumpSounds.h"
#include "flow/LevelSeam.h"
#include "heroes/climber/ClimberKit.h"

namespace engine {
class AnimatorComponent;
class Body2D;
class SkeletonAnimation;
}  // namespace engine

class Controls2 : public engine::Component, public LevelHero, public engine::PausesOnFocusLoss {
public:
  Controls2();

  engine::Handle<engine::Body2D> rb;
  float movespeed = 2;
  float movespeedstop = 0;
  float jumpheight = 6;
  bool moverightPelmo = false;
  bool moveleftPelmar = false;
  bool stopplayer = false;
  int32_t crystals = 0;
  engine::Handle<engine::Transform> groundCheck;
  float groundCheckRadius = 0.1f;
  engine::LayerMask whatIsGround;
  static float move;
  engine::Vec3 respawnPosition;
  bool knockFromRight = false;
  float knockbackForce = 3;
  float knockbackLength = 0.3f;
  engine::Handle<engine::Object> howtoPageLoad;
  static engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
  engine::Handle<LevelManager2> theLevelManager;
  engine::Vec3 userDirection;

  static void PelmagPlayerHit1();
  static void PelmagPlayerEndCr();
  static void PelmagPlayerWin();
  void knockbackPlayer() override;
  void howtoPageFun();
  // Losing the window's focus opens the how-to-play page, the kit's pause.
  bool pauseForFocusLoss() override;
  void howtoPausePlay();

  void onCreate() override;
  void onFixedUpdate() override;
  void onUpdate() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;
  void onCollisionEnter2D(const engine::Contact2D& contact) override;

  engine::Component& heroComponent() override { return *this; }
  void hitReaction() override { PelmagPlayerHit1(); }
  void stopRun() override { move = 0; }
  void drainEnergy(float) override {}
  void playAnimation(const std::string& name, bool loop, const std::string& then = {}) override;

  bool grounded() const { return onGround; }
  float knockbackLeft() const { return knockbackCounter; }

private:
  bool onGround = false;
  JumpSounds jumpSounds_;
  engine::Handle<engine::AnimatorComponent> anim;
  bool sliding = false;
  float knockbackCounter = 0;
  bool _playanim = false;
  bool _playanim1 = false;
};
