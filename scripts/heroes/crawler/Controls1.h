// The crawling hero: creeps forward along his own up axis by himself, and
// steers left or right while a relay button is held, each way with a crawl of
// its own. He never turns.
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
#include "heroes/crawler/CrawlerKit.h"

namespace engine {
class Body2D;
class SkeletonAnimation;
}  // namespace engine

class Controls1 : public engine::Component, public LevelHero, public engine::PausesOnFocusLoss {
public:
  Controls1();

  engine::Handle<engine::Body2D> rb;
  float movespeed = 2;
  float movespeedstop = 0;
  float jumpheight = 6;
  bool moveright = false;
  bool moveleft = false;
  bool stopplayer = false;
  int32_t crystals = 0;
  engine::Handle<engine::Transform> groundCheck;
  float groundCheckRadius = 0.1f;
  engine::LayerMask whatIsGround;
  // Set to 0 by the goal when the level is won.
  static float move;
  engine::Vec3 respawnPosition;
  bool knockFromRight = false;
  float knockbackForce = 0;
  float knockbackLength = 0;
  engine::Handle<engine::Object> howtoPageLoad;
  static engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
  engine::Handle<LevelManager1> theLevelManager;
  engine::Vec3 userDirection;

  // "hit" once, then back to "crawl": a trap's bite.
  static void PlayerHit1();
  // "dead", with nothing after it: the level's life is lost.
  static void PlayerEndCr();
  void knockbackPlayer() override;
  void howtoPageFun();
  // Losing the window's focus opens the how-to-play page, the kit's pause.
  bool pauseForFocusLoss() override;
  void howtoPausePlay();

  void onCreate() override;
  void onFixedUpdate() override;
  void onUpdate() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;

  engine::Component& heroComponent() override { return *this; }
  void hitReaction() override { PlayerHit1(); }
  void stopRun() override { move = 0; }
  void drainEnergy(float) override {}
  void playAnimation(const std::string& name, bool loop, const std::string& then = {}) override;

  bool grounded() const { return onGround; }
  float knockbackLeft() const { return knockbackCounter; }

private:
  bool onGround = false;
  JumpSounds jumpSounds_;
  float knockbackCounter = 0;
  bool _playanim = false;
  bool _playanim1 = false;
};
