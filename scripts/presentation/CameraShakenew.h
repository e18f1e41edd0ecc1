// A short rotational shake of the camera on impacts: the x and y parts of the
// rotation wobble for about 12 frames and the camera keeps its last pose.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

class CameraShakenew : public engine::Component {
public:
  bool Shaking = false;

  void onCreate() override;
  void onUpdate() override;

  // Starts (or starts over) a shake from the rotation the camera has now.
  void DoShake();

  float shakeIntensity() const { return ShakeIntensity; }
  engine::Quat originalRotation() const { return OriginalRot; }

private:
  engine::Quat OriginalRot;
  float ShakeDecay = 0;
  float ShakeIntensity = 0;
};
