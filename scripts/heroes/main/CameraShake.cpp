/*
 * Shakes the camera by placing it at random offsets around a stored origin, with a reach that
 * shrinks each frame. Shake stores the origin and refills the intensity; onUpdate applies the
 * offsets until the intensity is used up, then puts the stored pose back and clears shaking.
 */
#include "heroes/main/CameraShake.h"

#include "engine/core/random.h"
#include "engine/core/registry.h"

namespace {
engine::Registration<CameraShake> registration("CameraShake", [](auto& t) {
  t.field("shake_decay_start", &CameraShake::shake_decay_start)
      .field("shake_intensity_start", &CameraShake::shake_intensity_start)
      .field("shake_decay", &CameraShake::shake_decay)
      .field("shake_intensity", &CameraShake::shake_intensity)
      .field("originPosition", &CameraShake::originPosition)
      .field("originRotation", &CameraShake::originRotation)
      .field("shaking", &CameraShake::shaking)
      .field("transformAtOrigin", &CameraShake::transformAtOrigin)
      .op("Shake", &CameraShake::Shake);
});
}  // namespace

void CameraShake::onEnable() { transformAtOrigin = &transform(); }

void CameraShake::Shake() {
  // A shake that is already running keeps the origin it stored first, so
  // repeated hits never walk the camera away from where it stood.
  if (!shaking && transformAtOrigin) {
    originPosition = transformAtOrigin->localPosition();
    originRotation = transformAtOrigin->localRotation();
  }
  // The working values are copies, so the start values stay intact for the next shake. Intensity
  // 0.03 with decay 0.002 lasts about 15 frames, and a new hit refills it.
  shake_decay = shake_decay_start;
  shake_intensity = shake_intensity_start;
  shaking = true;
}

void CameraShake::onUpdate() {
  if (!shaking || !transformAtOrigin) return;
  if (shake_intensity > 0) {
    // The offset is added to the origin, not to the current position, so the random steps do not
    // add up.
    transformAtOrigin->setLocalPosition(originPosition + engine::Random::insideUnitSphere() * shake_intensity);
    // Rotation gets a fifth of the intensity: at 0.03 each component moves by at most 0.006.
    auto jitter = [this] { return engine::Random::range(-shake_intensity, shake_intensity) * 0.2f; };
    float x = originRotation.x + jitter();
    float y = originRotation.y + jitter();
    float z = originRotation.z + jitter();
    float w = originRotation.w + jitter();
    transformAtOrigin->setLocalRotation({x, y, z, w});
    // The decay is per frame, not per second, so a higher frame rate makes the shake shorter.
    shake_intensity -= shake_decay;
  } else {
    transformAtOrigin->setLocalPosition(originPosition);
    transformAtOrigin->setLocalRotation(originRotation);
    shaking = false;
  }
}
