// The level manager family: keeps the hero's health and draws it as three
// hearts, takes the level's single life on zero health or a fall into a kill
// plane, shows the game-over page (saying which it was) and serves its two
// buttons. Each hurt sounds and makes the hero flash. One class
// template over a kit table; each kit instantiates it in its own folder
// (scripts/heroes/<kit>/) with a table that names its hero and says how the
// level ends:
//
//   struct SomeKit {
//     using Hero = SomeHero;                  // the kit's hero controller
//     static constexpr const char* managerName = "LevelManagerN";
//     static constexpr float waitToRespawn = 2;          // the field's start value
//     static constexpr bool heroFoundAtCreation = true;  // else at start
//     static constexpr bool writesCoinTextAtStart = true;
//     static constexpr bool writesLivesText = true;
//     static constexpr float gameOverDelay = 0.9f;       // < 0: the page at once
//     static void lifeLost(Hero&);                       // the kit's death reaction
//   };
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "flow/LevelSeam.h"

namespace engine {
class AudioSource;
class Image;
class Sprite;
class Text;
}  // namespace engine

class ResetOnRespawn;

template <class Kit>
class LevelManagerOf : public engine::Component, public LevelFlow {
public:
  using Hero = typename Kit::Hero;

  LevelManagerOf();

  float waitToRespawn = Kit::waitToRespawn;
  engine::TemplateRef deathExplosion;
  int32_t coinCount = 0;
  engine::Handle<engine::Text> coinText;
  engine::Handle<engine::Image> heart1;
  engine::Handle<engine::Image> heart2;
  engine::Handle<engine::Image> heart3;
  engine::Asset<engine::Sprite> HeartFull;
  engine::Asset<engine::Sprite> HeartHalf;
  engine::Asset<engine::Sprite> HeartEmpty;
  int32_t maxHealth = 6;
  int32_t HealthCount = 0;
  std::vector<engine::Handle<ResetOnRespawn>> objectToReset;
  engine::Handle<engine::AudioSource> coinSound;
  engine::Handle<engine::Text> liveText;
  engine::Handle<engine::Object> gameOverScreen;
  // What the game-over page says happened, and its copy of the hearts as
  // they stood at the end (both optional).
  engine::Handle<engine::Text> gameOverMessage;
  std::vector<engine::Handle<engine::Image>> gameOverHearts;

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  // Lowers health by `damage`, knocks the hero back and redraws the hearts.
  void HurtPlayer(int damage) override;
  // One death: the level's life goes and the game-over page freezes the game.
  void Respawn() override;
  void updateHeart();
  void AddCoins(int cn);
  void GameOverHome();
  void GameOverRestart();

  engine::Component& managerComponent() override { return *this; }
  int32_t lives() const { return currentLives; }
  Hero* player() const { return thePlayer.get(); }

private:
  void findHero();
  void showGameOver();
  // The death's sound and what the game-over page says of it, once a level.
  void tellDeath();
  engine::Routine gameOverAfterDelay();

  engine::Handle<Hero> thePlayer;
  bool flag = false;
  bool invincible = false;
  int32_t startingLives = 1;
  int32_t currentLives = 0;
  // Set by the first death of a delayed ending; later calls in the delay are
  // the same death and change nothing.
  bool ending = false;
  bool deathTold = false;
};
