// The defender level's end: when his drain bar has run out the level is won,
// and half a second later the game stops under the level-complete panel,
// whose buttons restart the stand or go home.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class AudioSource;
class Object;
}  // namespace engine

class Controls3;

class Goal4 : public engine::Component {
public:
  engine::Handle<engine::Object> Levelup;
  engine::Handle<engine::AudioSource> winSound;

  void onCreate() override;
  void onUpdate() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;

  void RestartGame();
  void HomeGame();

  bool won() const { return winStarted; }

private:
  engine::Routine win();

  engine::Handle<Controls3> player;
  bool isAdShown = false;
  bool winStarted = false;
};
