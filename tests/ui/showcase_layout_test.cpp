// The Showcase scene's widgets at the three supported screens: every
// rectangle on screen, the canvas's top-level panels clear of each other, and
// every text fitting its box.
#include <gtest/gtest.h>

#include "engine/render/render.h"
#include "ui_fixture.h"

using namespace engine;

TEST(ShowcaseLayout, WidgetsFitEverySupportedScreen) {
  const Vec2 screens[] = {{1280, 720}, {1920, 1080}, {800, 1280}};
  for (Vec2 screen : screens) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    Engine e(ui_test::headless());
    Render* render = e.subsystem<Render>();
    render->useOffscreen(int(screen.x), int(screen.y));
    ASSERT_TRUE(e.loadSceneFile(e.contentDir() / "scenes" / "Showcase.json"));
    e.runFrames(1);
    Object* canvas = e.find("Canvas");
    ASSERT_NE(canvas, nullptr);
    float sf = canvas->getComponent<Canvas>()->scaleFactor();

    int checked = 0;
    for (UiRect* r : canvas->getComponentsInChildren<UiRect>()) {
      if (&r->object() == canvas) continue;
      Rect s = r->screenRect();
      const std::string& name = r->object().path();
      EXPECT_GE(s.x, -0.5f) << name;
      EXPECT_GE(s.y, -0.5f) << name;
      EXPECT_LE(s.x + s.w, screen.x + 0.5f) << name;
      EXPECT_LE(s.y + s.h, screen.y + 0.5f) << name;
      if (auto* t = r->object().getComponent<Text>()) {
        Vec2 m = t->measure(*render->painter(), s.w, sf);
        EXPECT_LE(m.x, s.w + 0.5f) << name;
        EXPECT_LE(m.y, s.h + 0.5f) << name;
      }
      ++checked;
    }
    EXPECT_GT(checked, 10);

    // The panels straight under the canvas must not cover one another; a
    // title's box may be wide, so its ink is what counts.
    std::vector<std::pair<std::string, Rect>> panels;
    for (auto& child : canvas->children()) {
      auto* r = child->getComponent<UiRect>();
      if (!r) continue;
      Rect s = r->screenRect();
      if (auto* t = child->getComponent<Text>()) {
        Vec2 m = t->measure(*render->painter(), s.w, sf);
        Vec2 a = t->alignFraction();
        s = {s.x + (s.w - m.x) * a.x, s.y + (s.h - m.y) * a.y, m.x, m.y};
      }
      panels.emplace_back(child->name(), s);
    }
    for (size_t i = 0; i < panels.size(); ++i)
      for (size_t j = i + 1; j < panels.size(); ++j) {
        const Rect& a = panels[i].second;
        const Rect& b = panels[j].second;
        bool overlap = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
        EXPECT_FALSE(overlap) << panels[i].first << " overlaps " << panels[j].first;
      }
  }
}
