/*
 * Keeps the pack's button and lock images in step with the saved unlock flag, and sells the pack
 * for coins. UnlockCheck() derives the whole display from the save, so it runs at start and again
 * after a purchase.
 */
#include "services/LevelPack7Panel.h"

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/ui/button.h"
#include "menus/AudioManager.h"
#include "menus/DisplayPopup.h"
#include "persistence/SaveManager.h"

namespace {
engine::Registration<LevelPack7Panel> registration("LevelPack7Panel", [](auto& t) {
  t.field("button", &LevelPack7Panel::button)
      .field("lockImage", &LevelPack7Panel::lockImage)
      .field("coinsToUnlock", &LevelPack7Panel::coinsToUnlock)
      .op("UnlockCheck", &LevelPack7Panel::UnlockCheck)
      .op("OnClickCoinsUnlock", &LevelPack7Panel::OnClickCoinsUnlock);
});
}  // namespace

void LevelPack7Panel::onStart() { UnlockCheck(); }

void LevelPack7Panel::UnlockCheck() {
  auto& save = Orlu::Data::SaveManager::Instance;
  // With no save manager the pack counts as locked.
  const bool open = save && save->state.pack7PanelUnlocked;
  if (button) button->setInteractable(open);
  for (auto& lock : lockImage)
    if (lock) lock->setActive(!open);
}

void LevelPack7Panel::OnClickCoinsUnlock() {
  if (AudioManager::instance) AudioManager::instance->PlaySword2Clip();
  auto& save = Orlu::Data::SaveManager::Instance;
  if (!save) return;
  // A pack bought already is not sold again.
  if (save->state.pack7PanelUnlocked) {
    UnlockCheck();
    return;
  }
  // The exact price is enough: 3000 coins against a price of 3000 buys the pack and leaves 0.
  if (save->state.coins < coinsToUnlock) {
    if (DisplayPopup::instance) DisplayPopup::instance->ShowPanel();
    return;
  }
  // The payment and the unlock both change before UpdateStats(), so that one call covers the two
  // together.
  save->state.coins -= coinsToUnlock;
  save->state.pack7PanelUnlocked = true;
  save->UpdateStats();
  UnlockCheck();
}
