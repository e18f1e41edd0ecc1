// The main camera's positional shake, started by the hero's first enemy
// contact: the camera jitters around where it stood for about 15 frames.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

class CameraShake : public engine::Component {
public:
  float shake_decay_start = 0.002f;
  float shake_intensity_start = 0.03f;
  float shake_decay = 0;
  float shake_intensity = 0;
  engine::Vec3 originPosition;
  engine::Quat originRotation;
  bool shaking = false;
  engine::Handle<engine::Transform> transformAtOrigin;

  void onEnable() override;
  void onUpdate() override;

  void Shake();
};
