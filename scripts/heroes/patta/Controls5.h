// The patta warrior: walks left and right, jumps and swings his patta sword
// on the requests his relay sets. One enemy blow marks him dead, which
// freezes his body and hides the objects in `go`. Runs the pause and
// how-to-play pages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "flow/LevelSeam.h"
#include "heroes/patta/PattaKit.h"
#include "presentation/JumpSounds.h"

namespace engine {
class AnimatorComponent;
class Body2D;
class Button;
class SkeletonAnimation;
}  // namespace engine

class Controls5 : public engine::Component, public LevelHero {
public:
  engine::Handle<engine::Body2D> rb;
  float movespeed = 0;
  float movespeedstop = 0;
  float attack = 0;
  float jumpheight = 0;
  bool moveright = false;
  bool moveleft = false;
  bool jump = false;
  bool Attack1bool = false;
  bool stopplayer = false;
  int32_t crystals = 0;
  engine::Handle<engine::Transform> groundCheck;
  float groundCheckRadius = 0.1f;
  engine::LayerMask whatIsGround;
  bool onGround = false;
  static float move;
  engine::Vec3 respawnPosition;
  bool knockFromRight = false;
  float knockbackForce = 0;
  float knockbackLength = 0;
  engine::Handle<engine::Object> howtoPageLoad;
  engine::Handle<engine::Object> playBtn1;
  engine::Handle<engine::Object> PausePage;
  engine::Handle<engine::Object> playPauseBtn1;
  engine::Handle<engine::Object> howtopage;
  engine::Handle<engine::Object> playerhit;
  engine::Handle<engine::Object> Enmmyhit;
  // The hero is dead: his controls are frozen.
  static bool isDead;
  std::vector<engine::Handle<engine::Object>> go;
  static engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
  engine::Handle<LevelManager4> theLevelManager;
  engine::Vec3 userDirection{0, 1, 0};
  engine::Handle<engine::Object> attackBtn;

  // An enemy's blow: the hit, and the hero is dead.
  static void PlayerHit1();
  static void PlayerEndCr();
  void knockbackPlayer() override;
  void FlipR();
  void FlipL();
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
  void onDisable() override;

  engine::Component& heroComponent() override { return *this; }
  void hitReaction() override { PlayerHit1(); }
  void stopRun() override {
    moveright = false;
    moveleft = false;
  }
  void drainEnergy(float) override {}
  void playAnimation(const std::string& name, bool loop, const std::string& then = {}) override;

private:
  engine::Routine zoneEnd();
  engine::Routine attackEnd();
  engine::Routine jumpEnd();
  void play(const char* name, bool loop);
  void queue(const char* name, bool loop);

  engine::Handle<engine::AnimatorComponent> anim;
  JumpSounds jumpSounds_;
  // The standing request's jump is heard: the request lasts a while and lifts
  // him again if he comes down within it, which is still the one jump.
  bool jumpHeard_ = false;
  float knockbackCounter = 0;
  bool _playanim = false;
  bool _playanim1 = false;
  bool _playanimidle = false;
  bool _playAnimAttack = false;
};
