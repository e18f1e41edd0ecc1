/*
 * Holds the picked hero's number in memory until the continue step writes it to the store. Start
 * reads back an earlier choice, SelectPlayer() replaces it and makes the continue button usable,
 * and continueGame() closes the panel, brings up the title and saves.
 */
#include "menus/PlayerSelection.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/button.h"
#include "progress/ProgressKeys.h"

namespace {
engine::Registration<PlayerSelection> registration("PlayerSelection", [](auto& t) {
  t.field("continueButton", &PlayerSelection::continueButton)
      .field("panel", &PlayerSelection::panel)
      .field("propelman", &PlayerSelection::propelman)
      .field("jenny", &PlayerSelection::jenny)
      .field("title", &PlayerSelection::title)
      .op("SelectPlayer", &PlayerSelection::SelectPlayer)
      .op("continueGame", &PlayerSelection::continueGame);
});

void show(const engine::Handle<engine::Object>& o, bool on) {
  if (o) o->setActive(on);
}
}  // namespace

void PlayerSelection::onStart() {
  // A first run writes 1, so later readers of the key find a value.
  if (!prefs().hasKey(ProgressKeys::selectedChar)) {
    prefs().setInt(ProgressKeys::selectedChar, 1);
    prefs().save();
  } else {
    SelectedPlayer = prefs().getInt(ProgressKeys::selectedChar);
  }
}

// Changes memory only; until continueGame() runs, the stored choice stays as it was.
void PlayerSelection::SelectPlayer(int selectedPlayer) {
  SelectedPlayer = selectedPlayer;
  if (continueButton) continueButton->setInteractable(true);
}

void PlayerSelection::continueGame() {
  if (SelectedPlayer == 1 || SelectedPlayer == 2) {
    show(propelman, true);
    show(jenny, true);
  }
  show(panel, false);
  show(title, true);
  prefs().setInt(ProgressKeys::selectedChar, SelectedPlayer);
  prefs().save();
}
