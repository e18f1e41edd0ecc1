// A headless engine with a 1280x720 screen and helpers that build canvases,
// rectangles, images and buttons in code.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_rect.h"

namespace ui_test {

// Sets up the engine a UI test runs in and builds widgets in layers: button() adds to what image()
// makes, and image() to what rect() makes from a RectPlacement, whose defaults give a 100x100 box
// centred in its parent. SetUp has to run before the helpers, which use engine_ and ui_. The
// references they return point to objects held by the engine, so they must not be used once
// engine_ is replaced.
struct RectPlacement {
  engine::Vec2 anchorMin{0.5f, 0.5f};
  engine::Vec2 anchorMax{0.5f, 0.5f};
  engine::Vec2 pivot{0.5f, 0.5f};
  engine::Vec2 size{100, 100};
  engine::Vec2 position{0, 0};
};

inline engine::EngineOptions headless() {
  engine::EngineOptions o;
  o.headless = true;
  o.echoLog = false;
  return o;
}

class UiFixture : public ::testing::Test {
protected:
  void SetUp() override {
    engine_ = std::make_unique<engine::Engine>(headless());
    ui_ = engine_->subsystem<engine::Ui>();
    ASSERT_NE(ui_, nullptr);
    setScreen({1280, 720});
  }

  void setScreen(engine::Vec2 s) { ui_->setScreenSize(s); }

  // The default reference equals the screen set in SetUp, so canvas units are pixels unless a test
  // changes either.
  engine::Object& canvas(float match = 0, engine::Vec2 reference = {1280, 720}) {
    auto& o = engine_->createObject("Canvas");
    o.addComponent<engine::Canvas>();
    auto& s = o.addComponent<engine::CanvasScaler>();
    s.referenceResolution = reference;
    s.matchWidthOrHeight = match;
    return o;
  }

  engine::Object& rect(const std::string& name, engine::Object& parent, const RectPlacement& r) {
    auto& o = engine_->createObject(name, &parent);
    auto& u = o.addComponent<engine::UiRect>();
    u.anchorMin = r.anchorMin;
    u.anchorMax = r.anchorMax;
    u.pivot = r.pivot;
    // With both anchors at one point this is the size itself; with anchors {0, 0} and {1, 1} it is
    // added to the parent's size, so zero fills the parent.
    u.sizeDelta = r.size;
    u.anchoredPosition = r.position;
    return o;
  }

  engine::Image& image(const std::string& name, engine::Object& parent, const RectPlacement& r, engine::Color c = engine::Color::white()) {
    auto& img = rect(name, parent, r).addComponent<engine::Image>();
    img.color = c;
    return img;
  }

  engine::Button& button(const std::string& name, engine::Object& parent, const RectPlacement& r) {
    auto& img = image(name, parent, r);
    return img.object().addComponent<engine::Button>();
  }

  std::unique_ptr<engine::Engine> engine_;
  engine::Ui* ui_ = nullptr;
};

// Screen-pixel centre of a rectangle.
inline engine::Vec2 centre(const engine::Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }
// The object must have a UiRect, as the result is used without a null check.
inline engine::Vec2 centreOf(engine::Object& o) { return centre(o.getComponent<engine::UiRect>()->screenRect()); }

}  // namespace ui_test
