// A headless engine on the project's content, drawing into a small offscreen
// picture (320x180: with an orthographic size of 5 a world unit is 18 pixels
// and the world origin sits at pixel (160, 90)), and helpers that place
// cameras and sprites in code and read back pixels.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/render.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace render_test {

// Gives render tests an engine with a 320x180 offscreen target, builders for a simple scene, and
// tolerant pixel checks. SetUp makes the engine first and gets the renderer from it; a test then
// adds a camera and sprites, runs a frame so they are drawn, and reads pixels through render_.
// Tests may also draw straight through the renderer's painter, with no scene at all.
constexpr int kW = 320;
constexpr int kH = 180;

inline engine::EngineOptions projectContent() {
  engine::EngineOptions o;
  o.headless = true;
  o.echoLog = false;
  return o;
}

// Compares red, green and blue, each within tol inclusive; alpha is ignored, so colours differing
// just in opacity count as equal. The default 0.04 is about 10 steps of 255.
inline bool near(engine::Color a, engine::Color b, float tol = 0.04f) {
  return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

inline std::string str(engine::Color c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.2f %.2f %.2f %.2f)", c.r, c.g, c.b, c.a);
  return buf;
}

// Uses render_ by name, so it works inside tests of a fixture that has that member. The pixel is
// read once into got_, and the do/while makes the macro a single statement, usable under an if
// without braces.
#define EXPECT_PIXEL(x, y, colour)                                                                     \
  do {                                                                                                 \
    engine::Color got_ = render_->pixel((x), (y));                                                     \
    EXPECT_TRUE(render_test::near(got_, (colour))) << "pixel (" << (x) << ", " << (y) << ") is "       \
                                                   << render_test::str(got_) << ", expected "          \
                                                   << render_test::str(colour);                        \
  } while (0)

constexpr engine::Color kBackground{0.1f, 0.1f, 0.1f, 1};

class RenderFixture : public ::testing::Test {
protected:
  // A failed ASSERT returns from here, and gtest then skips the test body, so tests need not check
  // render_ again.
  void SetUp() override {
    engine_ = std::make_unique<engine::Engine>(projectContent());
    render_ = engine::Render::of(*engine_);
    ASSERT_NE(render_, nullptr);
    render_->useOffscreen(kW, kH);
    ASSERT_TRUE(render_->hasTarget());
  }

  // The size is half the visible height in world units: 5 gives 90 / 5 = 18 pixels a unit, the
  // scale px and py rely on. Another position or size makes those two wrong.
  engine::Camera& camera(engine::Vec3 pos = {0, 0, -10}, float size = 5) {
    auto& o = engine_->createObject("Main Camera");
    o.setTag("MainCamera");
    o.transform().setPosition(pos);
    auto& c = o.addComponent<engine::Camera>();
    c.orthographicSize = size;
    c.backgroundColor = kBackground;
    return c;
  }

  engine::SpriteRenderer& sprite(const std::string& name, std::shared_ptr<engine::Sprite> s, engine::Vec3 pos,
                                 engine::Color tint = engine::Color::white()) {
    auto& o = engine_->createObject(name);
    o.transform().setPosition(pos);
    auto& r = o.addComponent<engine::SpriteRenderer>();
    r.setSprite(std::move(s));
    r.color = tint;
    return r;
  }

  // The shape itself is white, so the tint c is the colour that appears on screen. The default
  // side of 2 units covers 36 pixels.
  engine::SpriteRenderer& square(const std::string& name, engine::Vec3 pos, engine::Color c, float size = 2) {
    return sprite(name, engine::Sprite::shape(engine::SpriteShape::Rect, {size, size}, engine::Color::white()), pos, c);
  }

  // Pixel of a world point on the 320x180 target with the default camera.
  static int px(float worldX) { return static_cast<int>(std::lround(160 + worldX * 18)); }
  // World y grows upwards and pixel rows downwards, hence the minus: y = 1 lands on row 72, y = -1
  // on row 108.
  static int py(float worldY) { return static_cast<int>(std::lround(90 - worldY * 18)); }

  void frame() { engine_->runFrames(1); }

  std::unique_ptr<engine::Engine> engine_;
  // Not owned: it is obtained from engine_ and must not be used after that engine is gone.
  engine::Render* render_ = nullptr;
};

}  // namespace render_test
