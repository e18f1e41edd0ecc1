// The pause and how-to-play pages of the run and jump levels, whose heroes
// have no page operations of their own: both freeze the game and resume it
// at exactly 1, as the hero kits' pages do.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/platform/focus_pause.h"

namespace engine {
class Object;
}

class KitPages : public engine::Component, public engine::PausesOnFocusLoss {
public:
  engine::Handle<engine::Object> PausePage;
  engine::Handle<engine::Object> howtopage;
  engine::Handle<engine::Object> pauseButton;

  void GamePauseStop();
  // Losing the window's focus opens the pause page, when there is one.
  bool pauseForFocusLoss() override;
  void GamePausePlay();
  void GamePauseHome();
  void GamePauseRestart();
  void howtoPageFun();
  void howtoPausePlay();

  void onStart() override;
};
