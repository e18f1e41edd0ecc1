// The two-sided defender: holds his ground and strikes to the right (strike
// 1), to the left (strike 2) or to both sides (the power strike, offered every
// 10 seconds) on the requests the relay sets; his drain bar is the level's
// clock, and the level is won when it runs out.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "flow/LevelSeam.h"
#include "heroes/defender/DefenderKit.h"

namespace engine {
class AnimatorComponent;
class Body2D;
class Image;
class SkeletonAnimation;
}  // namespace engine

class Controls3 : public engine::Component, public LevelHero {
public:
  engine::Handle<engine::Body2D> rb;
  float movespeed = 0;
  float movespeedstop = 0;
  float jumpheight = 0;
  bool moveright = false;
  bool moveleft = false;
  bool playerdown = false;
  bool playerDownBol = false;
  bool Attack1bool = false;
  bool Attack1boo2 = false;
  bool Attack3bool = false;
  bool BlockBool = false;
  bool DuckBool = false;
  int32_t crystals = 0;
  engine::Handle<engine::Transform> groundCheck;
  float groundCheckRadius = 0.1f;
  engine::LayerMask whatIsGround;
  static float move;
  engine::Vec3 respawnPosition;
  bool knockFromRight = false;
  float knockbackForce = 0;
  float knockbackLength = 0;
  engine::Handle<engine::Object> howtoPageLoad;
  // The drain bar's value: the level's clock.
  static float yakit;
  engine::Handle<engine::Image> yakıtresmi;
  engine::Handle<engine::Object> playerhit;
  engine::Handle<engine::Object> Enmmyhit;
  engine::Handle<engine::Object> playerhitR;
  engine::Handle<engine::Object> playerhitL;
  engine::Handle<engine::Object> powerHit;
  engine::Handle<engine::Object> playerhit2;
  bool jump = false;
  // The defender's skeleton player, for the static reactions.
  static engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
  engine::Handle<LevelManager3> theLevelManager;
  engine::Vec3 userDirection{0, 1, 0};
  engine::Handle<engine::Object> dualstrikePower;
  engine::Handle<engine::Object> actionbtn1;
  engine::Handle<engine::Object> actionbtn2;
  engine::Handle<engine::Object> playBtn1;
  engine::Handle<engine::Object> PausePage;
  engine::Handle<engine::Object> playPauseBtn1;

  // An enemy's blow.
  static void PlayerHitDervho();
  // The fall when the life is lost.
  static void dervoPlayerEndCr();
  void knockbackPlayer() override;
  // The pause page, as in the patta warrior's levels.
  void GamePauseStop();
  void GamePausePlay();
  void GamePauseHome();
  void GamePauseRestart();
  void howtoPageFun();
  void howtoPausePlay();

  void onCreate() override;
  void onFixedUpdate() override;
  void onUpdate() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;
  void onCollisionEnter2D(const engine::Contact2D& contact) override;
  void onDisable() override;

  engine::Component& heroComponent() override { return *this; }
  void hitReaction() override { PlayerHitDervho(); }
  void stopRun() override { move = 0; }
  void drainEnergy(float) override {}
  void playAnimation(const std::string& name, bool loop, const std::string& then = {}) override;

  bool grounded() const { return onGround; }
  float knockbackLeft() const { return knockbackCounter; }

private:
  void strike(engine::Handle<engine::Object>& button, bool right, bool left, const char* animation, bool buttonReturns);
  engine::Routine zoneEnd(bool right, bool left);
  engine::Routine buttonReturn(engine::Handle<engine::Object> button);
  engine::Routine powerTimer();

  bool onGround = false;
  engine::Handle<engine::AnimatorComponent> anim;
  bool sliding = false;
  float knockbackCounter = 0;
  bool _playanim = false;
  bool _playanim1 = false;
};
