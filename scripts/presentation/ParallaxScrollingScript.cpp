#include "presentation/ParallaxScrollingScript.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace {
engine::Registration<ParallaxScrollingScript> registration("ParallaxScrollingScript", [](auto& t) {
  t.field("scrollSpeed", &ParallaxScrollingScript::scrollSpeed);
});

constexpr const char* kMainTexture = "_MainTex";
}  // namespace

void ParallaxScrollingScript::onCreate() {
  auto* renderer = getComponent<engine::Renderer>();
  material = renderer ? renderer->sharedMaterial.ptr : nullptr;
  if (material) savedOffset = material->getTextureOffset(kMainTexture);
}

void ParallaxScrollingScript::onUpdate() {
  if (!material) return;
  // From the clock, not from frames: the scroll position is the same whatever
  // the frame rate, and it holds while the game is paused.
  double x = std::fmod(time().time * static_cast<double>(scrollSpeed), 1.0);
  if (x < 0) x += 1.0;
  float wrapped = static_cast<float>(x);
  if (wrapped >= 1.0f) wrapped = 0.0f;
  material->setTextureOffset(kMainTexture, {wrapped, savedOffset.y});
}

void ParallaxScrollingScript::onDisable() {
  if (material) material->setTextureOffset(kMainTexture, savedOffset);
}
