// The main kit's level manager: keeps the hero's health and draws it as three
// hearts, takes the level's single life on zero health or a fall into a kill
// plane, shows the game-over page and serves its two buttons.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"

namespace engine {
class AudioSource;
class Image;
class Sprite;
class Text;
}  // namespace engine

class Controls;
class ResetOnRespawn;

class LevelManager : public engine::Component {
public:
  LevelManager();

  float waitToRespawn = 0;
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

  void onStart() override;
  void onUpdate() override;

  // Lowers health by `damage`, knocks the hero back and redraws the hearts.
  void HurtPlayer(int damage);
  // One death: the level's life goes and the game-over page freezes the game.
  void Respawn();
  void updateHeart();
  void AddCoins(int cn);
  void GameOverHome();
  void GameOverRestart();

  int32_t lives() const { return currentLives; }
  Controls* player() const { return thePlayer.get(); }

private:
  engine::Handle<Controls> thePlayer;
  bool flag = false;
  bool invincible = false;
  int32_t startingLives = 1;
  int32_t currentLives = 0;
};
