// Switches the world map between the pack page and a level page.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

class LevelSelector : public engine::Component {
public:
  engine::Handle<engine::Object> LevelSelectionPanel;
  engine::Handle<engine::Object> PanelToHide;
  engine::Handle<engine::Object> PanelToHide1, PanelToHide2, PanelToHide3, PanelToHide4, PanelToHide5;
  engine::Handle<engine::Object> BackButton;
  engine::Handle<engine::Object> HomeButton;
  engine::Handle<engine::Object> Arrow1;
  engine::Handle<engine::Object> Arrow2;

  void SwitchMenu();
  void BackToGameplaySelection();
};
