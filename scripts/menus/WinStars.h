// The win page's summary: when the page comes up it lights as many of its
// three star pictures as the goal's time earned and shows that time, on the
// main levels and the kid levels alike.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace engine {
class Image;
class Sprite;
class Text;
}  // namespace engine

class WinStars : public engine::Component {
public:
  engine::Handle<engine::Image> star1;
  engine::Handle<engine::Image> star2;
  engine::Handle<engine::Image> star3;
  engine::Asset<engine::Sprite> starOn;
  engine::Asset<engine::Sprite> starOff;
  engine::Handle<engine::Text> timeText;
  engine::Handle<engine::Text> messageText;

  void onEnable() override;

  // Stars shown by the last refresh (0 before the goal is reached).
  int shown() const { return shown_; }

private:
  void refresh();
  int shown_ = 0;
};
