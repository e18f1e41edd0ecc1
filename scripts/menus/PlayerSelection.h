// The character choice: picking one of the two heroes opens the continue
// button, which stores the choice and shows the menu's title again.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Button;
}

class PlayerSelection : public engine::Component {
public:
  engine::Handle<engine::Button> continueButton;
  engine::Handle<engine::Object> panel;
  engine::Handle<engine::Object> propelman;
  engine::Handle<engine::Object> jenny;
  engine::Handle<engine::Object> title;

  void onStart() override;
  void SelectPlayer(int selectedPlayer);
  void continueGame();

  int32_t selected() const { return SelectedPlayer; }

private:
  int32_t SelectedPlayer = 0;
};
