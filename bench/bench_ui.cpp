// The UI's share of a frame: a level HUD of 60 widgets (hearts, texts,
// buttons with labels, a bar) laid out, hit-tested from a held touch, and
// drawn into a 1280x720 offscreen picture.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_rect.h"

using namespace engine;

namespace {

// The engine has no window and returns with the touch still held. The caller owns it, and pointers
// taken from its subsystems are good only while it lives.
std::unique_ptr<Engine> hudEngine(bool offscreen) {
  EngineOptions o;
  o.headless = true;
  o.echoLog = false;
  auto e = std::make_unique<Engine>(o);
  if (offscreen) e->subsystem<Render>()->useOffscreen(1280, 720);
  auto& cv = e->createObject("Canvas");
  cv.addComponent<Canvas>();
  cv.addComponent<CanvasScaler>().matchWidthOrHeight = 0.38f;
  // One point serves as both anchors and pivot, so pos is the gap between a parent's corner or
  // edge and the same point of the widget.
  auto place = [&](const std::string& name, Object& parent, Vec2 anchor, Vec2 size, Vec2 pos) -> Object& {
    auto& o = e->createObject(name, &parent);
    auto& r = o.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = r.pivot = anchor;
    r.sizeDelta = size;
    r.anchoredPosition = pos;
    return o;
  };
  for (int i = 0; i < 15; ++i) {
    // Five buttons to a row, built from the lower right corner: i = 7 is column 2, row 1, so x =
    // -20 - 160 = -180 and y = 20 + 80 = 100.
    auto& b = place("Button" + std::to_string(i), cv, {1, 0}, {70, 70}, {-20.0f - 80 * (i % 5), 20.0f + 80 * (i / 5)});
    b.addComponent<Image>().color = Color{0.2f, 0.5f, 0.9f, 1};
    b.addComponent<Button>();
    auto& label = place("Label", b, {0.5f, 0.5f}, {70, 70}, {0, 0}).addComponent<Text>();
    label.text = std::to_string(i + 1);
    label.alignment = TextAlign::MiddleCenter;
    label.fontSize = 22;
  }
  for (int i = 0; i < 20; ++i) place("Heart" + std::to_string(i), cv, {0, 1}, {30, 30}, {20.0f + 34 * i, -20}).addComponent<Image>().color = Color::red();
  for (int i = 0; i < 8; ++i) {
    auto& t = place("Text" + std::to_string(i), cv, {0, 1}, {260, 36}, {20, -60.0f - 40 * i}).addComponent<Text>();
    t.text = "Lives x " + std::to_string(i);
    t.fontSize = 26;
  }
  place("Bar", cv, {0.5f, 1}, {265, 31}, {0, -30}).addComponent<Image>().color = Color::green();
  e->subsystem<Input>()->touchDown(1, {1200, 650});
  // The hit-test and draw benchmarks run no frame of their own, so they measure the state these
  // two leave behind.
  e->runFrames(2);
  return e;
}

// Times a whole engine frame, not the UI alone, at a fixed step of 1/60 s.
void BM_UiFrameHeadless(benchmark::State& state) {
  auto e = hudEngine(false);
  for (auto _ : state) e->runFrame(1.0f / 60);
}
BENCHMARK(BM_UiFrameHeadless)->Unit(benchmark::kMicrosecond);

void BM_UiHitTest(benchmark::State& state) {
  auto e = hudEngine(false);
  Ui* ui = e->subsystem<Ui>();
  // The result is otherwise unused; DoNotOptimize keeps the compiler from dropping the call.
  for (auto _ : state) benchmark::DoNotOptimize(ui->buttonAt({1200, 650}));
}
BENCHMARK(BM_UiHitTest)->Unit(benchmark::kMicrosecond);

// No frame runs between paints, so each iteration draws the same unchanged HUD.
void BM_UiDrawOffscreen(benchmark::State& state) {
  auto e = hudEngine(true);
  Ui* ui = e->subsystem<Ui>();
  Painter* p = e->subsystem<Render>()->painter();
  for (auto _ : state) ui->paint(*p);
}
BENCHMARK(BM_UiDrawOffscreen)->Unit(benchmark::kMicrosecond);

}  // namespace
