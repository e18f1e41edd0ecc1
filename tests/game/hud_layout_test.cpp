// Every level's HUD as the player first sees it, on the screens the game
// supports: a wide and a full-HD monitor, a 4:3 tablet and two phones held
// upright. Each item of the HUD lies wholly on screen and no two cover each
// other (a backing panel under what it holds aside), so nothing is cut off
// at a screen's edge or hidden under another item.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/platform/desktop.h"
#include "engine/ui/graphic.h"
#include "engine/render/render.h"
#include "engine/ui/ui_rect.h"
#include "game/shipped_game.h"
#include "heroes/main/Controls.h"
#include "progress/CurrentLevel.h"
#include "progress/SceneCatalogue.h"

namespace {

struct Screen {
  const char* name;
  engine::Vec2 size;
};
const Screen kScreens[] = {
    {"wide 1280x720", {1280, 720}},  {"full HD 1920x1080", {1920, 1080}},  {"tablet 1024x768", {1024, 768}},
    {"phone 800x1280", {800, 1280}}, {"tall phone 720x1600", {720, 1600}},
};

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The HUD's items: what the level's canvas shows beside its pages, and the
// pieces of its HUD group.
std::vector<engine::Object*> hudItems(engine::Object& canvas) {
  std::vector<engine::Object*> out;
  for (const auto& child : canvas.children()) {
    engine::Object& c = *child;
    if (!c.activeInHierarchy() || endsWith(c.name(), "Page") || !c.getComponent<engine::UiRect>()) continue;
    if (c.name() != "Hud") {
      out.push_back(&c);
      continue;
    }
    for (const auto& item : c.children())
      if (item->activeInHierarchy() && item->getComponent<engine::UiRect>()) out.push_back(item.get());
  }
  return out;
}

// Where an item draws: its own rectangle when it draws itself, else the span
// of the pieces it holds (a group's rectangle may be larger than its pieces).
std::optional<engine::Rect> drawnExtent(const engine::Object& o) {
  if (!o.activeInHierarchy()) return std::nullopt;
  auto* rect = o.getComponent<engine::UiRect>();
  if (rect && o.getComponent<engine::Graphic>()) return rect->screenRect();
  std::optional<engine::Rect> span;
  for (const auto& child : o.children()) {
    auto r = drawnExtent(*child);
    if (!r) continue;
    if (!span) {
      span = r;
      continue;
    }
    const float x0 = std::min(span->x, r->x), y0 = std::min(span->y, r->y);
    const float x1 = std::max(span->x + span->w, r->x + r->w), y1 = std::max(span->y + span->h, r->y + r->h);
    span = engine::Rect{x0, y0, x1 - x0, y1 - y0};
  }
  return span;
}

std::string box(const engine::Rect& r) {
  return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " + std::to_string(int(r.w)) + " x " +
         std::to_string(int(r.h)) + ")";
}

bool holds(const engine::Rect& outer, const engine::Rect& inner) {
  return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.x + inner.w <= outer.x + outer.w + 0.5f &&
         inner.y + inner.h <= outer.y + outer.h + 0.5f;
}

std::vector<std::string> levels() {
  std::vector<std::string> out;
  for (const auto& s : SceneCatalogue::shippedScenes())
    if (SceneCatalogue::isLevel(s)) out.push_back(s);
  return out;
}

class LevelHud : public ShippedGame, public ::testing::WithParamInterface<std::string> {
protected:
  LevelHud() {
    Controls::move = 1;
    CurrentLevel::instance = nullptr;
  }
  ~LevelHud() override {
    eng_.reset();
    CurrentLevel::instance = nullptr;
  }
};

TEST_P(LevelHud, StaysOnScreenAndApartAtEverySupportedScreen) {
  const std::string& scene = GetParam();
  auto* render = eng().subsystem<engine::Render>();
  ASSERT_NE(render, nullptr);
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    // The level is loaded on the screen, as the game loads it, so that what
    // fits its HUD to the screen at start sees this one.
    render->useOffscreen(int(screen.size.x), int(screen.size.y));
    ASSERT_TRUE(eng().loadScene(scene)) << scene;
    frames(2);
    ASSERT_EQ(eng().activeScene().name(), scene);
    engine::Object* canvas = eng().find("Canvas");
    ASSERT_NE(canvas, nullptr) << scene << " has no Canvas";
    std::vector<engine::Object*> items;
    std::vector<engine::Rect> rects;
    for (engine::Object* o : hudItems(*canvas))
      if (auto r = drawnExtent(*o)) {
        items.push_back(o);
        rects.push_back(*r);
      }
    ASSERT_GE(items.size(), 2u) << scene << " shows no HUD";
    for (size_t i = 0; i < items.size(); ++i) {
      const engine::Rect& r = rects[i];
      engine::Object* o = items[i];
      EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= screen.size.x + 0.5f &&
                  r.y + r.h <= screen.size.y + 0.5f)
          << scene << ": " << o->path() << " reaches off screen " << box(r);
    }
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j) {
        const engine::Rect &a = rects[i], &b = rects[j];
        // Touching edges are fine; a pixel's overlap is not.
        const bool overlap = a.x + 1 < b.x + b.w && b.x + 1 < a.x + a.w && a.y + 1 < b.y + b.h && b.y + 1 < a.y + a.h;
        EXPECT_FALSE(overlap && !holds(a, b) && !holds(b, a))
            << scene << ": " << items[i]->path() << " " << box(a) << " covers " << items[j]->path() << " " << box(b);
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelHud, ::testing::ValuesIn(levels()), [](const auto& info) {
  std::string n;
  for (char c : info.param) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
});

}  // namespace
