// The coins popup of the menus: shown with the sword sound, with the button
// that leads on to earning coins.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

class DisplayPopup : public engine::Component {
public:
  static engine::Handle<DisplayPopup> instance;
  engine::Handle<engine::Object> popupPanel;
  engine::Handle<engine::Object> coinsButton;

  void onCreate() override;
  void onStart() override;

  void ShowPanel();
  void HidePanel();
  void ShowAdPanel();
  void HidePanel2();
};
