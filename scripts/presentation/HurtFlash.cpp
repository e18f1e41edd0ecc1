/*
 * Blinks a skeleton between the hurt colour and its own. flash starts the countdown, onUpdate runs
 * it down, and both expiry and disabling restore the saved colour through tint.
 */
#include "presentation/HurtFlash.h"

#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/render/skeleton_renderer.h"

namespace {

const engine::Color kHurt{1.0f, 0.35f, 0.35f, 0.45f};

engine::Registration<HurtFlash> registration("HurtFlash", [](auto& t) {
  t.field("duration", &HurtFlash::duration).field("interval", &HurtFlash::interval).op("flash", &HurtFlash::flash);
  t.validate([](HurtFlash& f, engine::BindContext& ctx) {
    if (f.duration < 0 || f.interval <= 0) ctx.error("duration must be 0 or more and interval above 0");
  });
});

}  // namespace

void HurtFlash::flash() {
  left_ = duration;
  tint(true);
}

void HurtFlash::tint(bool on) {
  auto* renderer = getComponent<engine::SkeletonRenderer>();
  // Skipping an unchanged state keeps a repeated flash from saving kHurt as the renderer's own
  // colour.
  if (!renderer || on == tinted_) return;
  if (on) own_ = renderer->color;
  renderer->color = on ? kHurt : own_;
  tinted_ = on;
}

void HurtFlash::onUpdate() {
  if (left_ <= 0) return;
  left_ -= time().deltaTime;
  if (left_ <= 0) {
    left_ = 0;
    tint(false);
    return;
  }
  // Blinks counted from the end, so the last one always returns his colours.
  int blink = static_cast<int>(std::floor(left_ / interval));
  // The second test keeps the first interval tinted: with duration 0.5 and interval 0.1, left_
  // 0.45 gives an even blink of 4.
  tint(blink % 2 == 1 || duration - left_ < interval);
}

void HurtFlash::onDisable() {
  left_ = 0;
  tint(false);
}
