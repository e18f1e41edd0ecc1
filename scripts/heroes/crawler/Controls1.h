// The crawling hero: creeps forward along his own up axis by himself, and
// steers left or right while a relay button is held, each way with a crawl of
// its own. He never turns.
#pragma once

#include <string>

#include "engine/core/handle.h"
#include "heroes/crawler/CrawlerKit.h"
#include "heroes/shared/CreepHero.h"

namespace engine {
class SkeletonAnimation;
}  // namespace engine

class Controls1 : public CreepHero {
public:
  bool moveright = false;
  bool moveleft = false;
  // Set to 0 by the goal when the level is won.
  static float move;
  static engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
  engine::Handle<LevelManager1> theLevelManager;

  // "hit" once, then back to "crawl": a trap's bite.
  static void PlayerHit1();
  // "dead", with nothing after it: the level's life is lost.
  static void PlayerEndCr();

  void onCreate() override;
  void onUpdate() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;

  void hitReaction() override { PlayerHit1(); }
  void stopRun() override { move = 0; }
  void playAnimation(const std::string& name, bool loop, const std::string& then = {}) override;

private:
  bool _playanim = false;
  bool _playanim1 = false;
};
