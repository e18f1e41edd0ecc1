// The climber's button relay: each handler only sets the hero's request flags.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

class Controls2;

class Touch2 : public engine::Component {
public:
  void onCreate() override;

  void LeftArrow();
  void ReleaseLeftArrow();
  void RightArrow();
  void ReleaseRightArrow();
  void StopPlayer();
  void StopPlayer2();

private:
  engine::Handle<Controls2> player;
};
