// The main kit's sword hero: runs right by himself, and jumps, strikes (sword
// and bullets), blocks and ducks on the requests that the on-screen buttons
// set; runs the pause and how-to-play pages; carries the energy bar.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/platform/focus_pause.h"
#include "flow/LevelSeam.h"
#include "heroes/main/MainKit.h"

namespace engine {
class AnimatorComponent;
class Body2D;
class Image;
class SkeletonAnimation;
class TrailRenderer;
}  // namespace engine

class Controls : public engine::Component, public LevelHero, public engine::PausesOnFocusLoss {
public:
  Controls();

  engine::Handle<engine::Body2D> rb;
  float movespeed = 5;
  float jumpheight = 8;
  bool moveright = false;
  bool moveleft = false;
  bool playerdown = false;
  bool playerDownBol = false;
  bool Attack1bool = false;
  bool Attack1boo2 = false;
  bool BlockBool = false;
  bool DuckBool = false;
  bool CamaraShek = false;
  engine::Handle<engine::Object> v1;
  engine::Handle<LevelManager> theLevelManager;
  float knockbackCount = 0;
  bool knockFromRight = false;
  float knockbackForce = 4;
  float knockbackLength = 0.3f;
  engine::Vec3 respawnPosition;
  bool jump = false;
  int32_t crystals = 0;
  engine::Handle<engine::Transform> groundCheck;
  float groundCheckRadius = 0.1f;
  engine::LayerMask whatIsGround;
  bool onGround = false;
  // Run factor of the class: 1 runs, 0 halts the hero (goals, stop zones).
  static float move;
  // Energy-bar value, lowered by enemy contacts.
  static float yakit;
  engine::Handle<engine::Image> yakıtresmi;
  engine::Handle<engine::Object> playPauseBtn1;
  engine::Handle<engine::Object> playBtn1;
  engine::Handle<engine::Object> PausePage;
  engine::Handle<engine::Object> howto;
  engine::Handle<engine::Object> howtopage;
  // The hero's skeleton player, for the static hit reaction.
  static engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
  engine::Handle<engine::TrailRenderer> trail;
  engine::Handle<engine::Object> playerhit;
  engine::Handle<engine::Object> Enmmyhit;
  engine::Handle<engine::Object> playerhit2;
  int32_t bulletcountstag = 0;
  engine::Handle<engine::Object> bulletButton;
  engine::Handle<engine::Object> hitoverPlayer;
  engine::Handle<engine::Object> attack_btn1;
  engine::Handle<engine::Object> attack_btn2;
  engine::Handle<engine::Object> jump_btn;

  // The hit reaction that enemies call.
  static void PlayerHit();
  void knockbackPlayer() override;
  void setMove();
  void GamePauseStop();
  // Losing the window's focus opens the pause page, when there is one.
  bool pauseForFocusLoss() override;
  void GamePausePlay();
  void GamePauseHome();
  void GamePauseRestart();
  void howtoPageFun();
  void howtoPausePlay();

  engine::Routine Jumpingfun();
  engine::Routine Attack1fun();
  engine::Routine Example1();
  engine::Routine Example2();

  void onCreate() override;
  void onStart() override;
  void onFixedUpdate() override;
  void onUpdate() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;
  void onCollisionEnter2D(const engine::Contact2D& contact) override;
  void onDisable() override;

  // The seam: what the level flow and the actors may ask of him.
  engine::Component& heroComponent() override { return *this; }
  void hitReaction() override { PlayerHit(); }
  void stopRun() override { move = 0; }
  void drainEnergy(float amount) override { yakit -= amount; }
  void playAnimation(const std::string& name, bool loop, const std::string& then = {}) override;

  float knockbackLeft() const { return knockbackCounter; }
  bool duckHeld() const { return _playanim; }

private:
  void setAnimation(const std::string& name, bool loop);
  void queueAnimation(const std::string& name, bool loop);
  // The strike sound, unless the sound switch silences effects.
  void playStrikeSound();

  float knockbackCounter = 0;
  engine::Handle<engine::AnimatorComponent> anim;
  bool sliding = false;
  std::string gameState;
  std::string gameStateDown;
  bool _playanim = false;
  float airTime_ = 0;  // scaled seconds off the ground, for the landing sound
};
