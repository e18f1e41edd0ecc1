// The menus' pages on a tall screen (a phone held upright): the canvas there
// is as wide as the pages were written for but far taller, so each page's
// panel would sit small in the middle with small type. Its panel is grown
// to fill the screen's width (and no more than its height allows), type and
// buttons with it; on a wide screen the panels keep their written size.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

class TallScreenPanels : public engine::Component {
public:
  std::vector<engine::Handle<engine::Object>> panels;

  void onStart() override;
  void onUpdate() override;

  // How much a panel of `panel` size grows on a canvas of `canvas` size
  // (canvas units): 1 on a wide screen.
  static float growthFor(engine::Vec2 canvas, engine::Vec2 panel);

private:
  void fit();
  engine::Vec2 laidFor_{0, 0};
};
