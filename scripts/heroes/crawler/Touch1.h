// The crawler's button relay: each handler only sets the hero's request flags.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

class Controls1;

class Touch1 : public engine::Component {
public:
  void onCreate() override;

  void LeftArrow();
  void ReleaseLeftArrow();
  void RightArrow();
  void ReleaseRightArrow();
  void StopPlayer();
  void StopPlayer2();

private:
  engine::Handle<Controls1> player;
};
