// A reduced relay for the main sword hero: walk requests only.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

class Controls;

class Touch6 : public engine::Component {
public:
  void onCreate() override;

  void LeftArrow();
  void RightArrow();
  void ReleaseLeftArrow();
  void ReleaseRightArrow();

private:
  engine::Handle<Controls> player;
};
