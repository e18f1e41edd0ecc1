/*
 * Swaps pages of the world map by switching scene objects on and off. Both handlers bring up
 * LevelSelectionPanel, hide the pages it replaces and adjust the navigation buttons. No state is
 * kept besides the active flags of the objects themselves.
 */
#include "menus/LevelSelector.h"

#include "engine/core/registry.h"

namespace {

engine::Registration<LevelSelector> registration("LevelSelector", [](auto& t) {
  t.field("LevelSelectionPanel", &LevelSelector::LevelSelectionPanel)
      .field("PanelToHide", &LevelSelector::PanelToHide)
      .field("PanelToHide1", &LevelSelector::PanelToHide1)
      .field("PanelToHide2", &LevelSelector::PanelToHide2)
      .field("PanelToHide3", &LevelSelector::PanelToHide3)
      .field("PanelToHide4", &LevelSelector::PanelToHide4)
      .field("PanelToHide5", &LevelSelector::PanelToHide5)
      .field("BackButton", &LevelSelector::BackButton)
      .field("HomeButton", &LevelSelector::HomeButton)
      .field("Arrow1", &LevelSelector::Arrow1)
      .field("Arrow2", &LevelSelector::Arrow2)
      .op("SwitchMenu", &LevelSelector::SwitchMenu)
      .op("BackToGameplaySelection", &LevelSelector::BackToGameplaySelection);
});

void show(const engine::Handle<engine::Object>& o, bool on) {
  if (o) o->setActive(on);
}

}  // namespace

void LevelSelector::SwitchMenu() {
  // A panel that is already up ends the call before anything else is touched, so repeated presses
  // change nothing. With no panel assigned the guard does not apply, and the other objects are
  // still switched.
  if (LevelSelectionPanel && LevelSelectionPanel->activeSelf()) return;
  show(LevelSelectionPanel, true);
  show(PanelToHide, false);
  show(BackButton, true);
  show(HomeButton, false);
  show(Arrow1, false);
  show(Arrow2, false);
}

void LevelSelector::BackToGameplaySelection() {
  if (LevelSelectionPanel && LevelSelectionPanel->activeSelf()) return;
  show(LevelSelectionPanel, true);
  // The list holds pointers to the members, so the handles are not copied.
  for (auto* p : {&PanelToHide1, &PanelToHide2, &PanelToHide3, &PanelToHide4, &PanelToHide5}) show(*p, false);
  show(BackButton, false);
  show(HomeButton, false);
}
