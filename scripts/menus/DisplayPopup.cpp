/*
 * Shows and hides one coins popup, which other code can reach through the static handle set on
 * creation. The panel starts hidden, and showing it also turns on its coins button, while the ad
 * entry plays the sound and opens nothing.
 */
#include "menus/DisplayPopup.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "menus/AudioManager.h"

namespace {
engine::Registration<DisplayPopup> registration("DisplayPopup", [](auto& t) {
  t.field("popupPanel", &DisplayPopup::popupPanel)
      .field("coinsButton", &DisplayPopup::coinsButton)
      .op("ShowPanel", &DisplayPopup::ShowPanel)
      .op("HidePanel", &DisplayPopup::HidePanel)
      .op("ShowAdPanel", &DisplayPopup::ShowAdPanel)
      .op("HidePanel2", &DisplayPopup::HidePanel2);
});

void playSword() {
  if (AudioManager::instance) AudioManager::instance->PlaySword2Clip();
}
}  // namespace

engine::Handle<DisplayPopup> DisplayPopup::instance;

// A popup created later takes the handle over, so it refers to the newest one.
void DisplayPopup::onCreate() { instance = this; }

void DisplayPopup::onStart() {
  if (popupPanel) popupPanel->setActive(false);
}

void DisplayPopup::ShowPanel() {
  playSword();
  if (popupPanel) popupPanel->setActive(true);
  if (coinsButton) coinsButton->setActive(true);
}

void DisplayPopup::HidePanel() {
  if (popupPanel) popupPanel->setActive(false);
}

void DisplayPopup::ShowAdPanel() { playSword(); }

// Kept for the scenes that bind it; the second panel it once closed is gone.
void DisplayPopup::HidePanel2() {}
