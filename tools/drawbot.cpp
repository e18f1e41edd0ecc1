// Demo maker for the kids' drawing board: draws a small picture headless
// with the mouse, a finger and the gamepad cursor (a sky line, a sun, a
// house, a rubbed-out corner, grass and a purple path), saves it, and goes
// back to the menu, while the input subsystem records. The result is an
// ordinary input recording that `game --replay` and the demo tests play back.
//
//   drawbot --out content/demos/KidsDraw-win.rec [--content DIR]
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "demo_bot.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/paint_area.h"

namespace {

constexpr int64_t kFinger = 7;

struct Bot {
  demobot::Session& session;
  engine::Engine& e;
  engine::Input& in;

  void frames(int n) { session.frames(n); }

  engine::Vec2 centreOf(const std::string& path) {
    if (auto c = demobot::rectCentre(e, path)) return *c;
    std::fprintf(stderr, "drawbot: no %s\n", path.c_str());
    return {-1, -1};
  }

  // A point of the picture, 0..1 across and down, on the screen.
  engine::Vec2 onBoard(float u, float v) {
    engine::Object* o = e.find("Canvas/Board");
    auto* area = o ? o->getComponent<engine::PaintArea>() : nullptr;
    engine::Rect s = area ? area->canvasScreenRect() : engine::Rect{};
    return {s.x + u * s.w, s.y + v * s.h};
  }

  void click(const std::string& path) {
    in.movePointer(centreOf(path));
    frames(2);
    in.pressPointer(centreOf(path));
    frames(3);
    in.releasePointer();
    frames(6);
  }

  // A mouse stroke through the points, a few frames a point.
  void drag(const std::vector<engine::Vec2>& uv) {
    in.movePointer(onBoard(uv[0].x, uv[0].y));
    frames(1);
    in.pressPointer(onBoard(uv[0].x, uv[0].y));
    frames(2);
    for (auto& p : uv) {
      in.movePointer(onBoard(p.x, p.y));
      frames(2);
    }
    in.releasePointer();
    frames(4);
  }

  void fingerStroke(const std::vector<engine::Vec2>& uv) {
    in.touchDown(kFinger, onBoard(uv[0].x, uv[0].y));
    frames(2);
    for (auto& p : uv) {
      in.touchMove(kFinger, onBoard(p.x, p.y));
      frames(2);
    }
    in.touchUp(kFinger);
    frames(4);
  }
};

std::vector<engine::Vec2> line(engine::Vec2 a, engine::Vec2 b, int steps) {
  std::vector<engine::Vec2> out;
  for (int i = 0; i <= steps; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps);
    out.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
  }
  return out;
}

std::vector<engine::Vec2> ring(engine::Vec2 c, float r, float aspect, int steps) {
  std::vector<engine::Vec2> out;
  for (int i = 0; i <= steps; ++i) {
    float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(steps);
    out.push_back({c.x + r * std::cos(a), c.y + r * aspect * std::sin(a)});
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  demobot::Args args;
  const bool understood = args.parse(argc, argv, {"--out", "--content"});
  const std::string out = args.get("--out");
  if (!understood || out.empty()) {
    std::fprintf(stderr, "usage: drawbot --out FILE [--content DIR]\n");
    return 2;
  }
  demobot::Session session("drawbot", args.get("--content"));
  if (!session.record("KidsDraw", out)) return 2;
  engine::Engine& e = session.engine();
  engine::Input* input = session.input();
  Bot bot{session, e, *input};
  bot.frames(20);

  // The sky line, wide and blue.
  bot.click("Canvas/Tools/Colour6");
  bot.click("Canvas/Tools/Brush2");
  bot.drag(line({0.05f, 0.62f}, {0.95f, 0.62f}, 18));
  // A yellow sun, in the small brush.
  bot.click("Canvas/Tools/Colour3");
  bot.click("Canvas/Tools/Brush0");
  bot.drag(ring({0.8f, 0.22f}, 0.08f, 16.0f / 9.0f, 24));
  // A red house.
  bot.click("Canvas/Tools/Colour1");
  bot.click("Canvas/Tools/Brush1");
  bot.drag({{0.25f, 0.6f}, {0.25f, 0.38f}, {0.35f, 0.24f}, {0.45f, 0.38f}, {0.45f, 0.6f}, {0.25f, 0.6f}});
  // Part of the sky line rubbed out again.
  bot.click("Canvas/Tools/Eraser");
  bot.drag(line({0.86f, 0.62f}, {0.95f, 0.62f}, 6));
  // Grass with a finger.
  bot.click("Canvas/Tools/Colour4");
  bot.fingerStroke(line({0.05f, 0.8f}, {0.6f, 0.86f}, 14));
  // A purple path with the stick and A.
  bot.click("Canvas/Tools/Colour7");
  input->movePadAxis(engine::PadAxis::LeftY, 0.9f);
  bot.frames(20);
  input->movePadAxis(engine::PadAxis::LeftY, 0.0f);
  bot.frames(2);
  input->pressPad(engine::PadButton::A);
  input->movePadAxis(engine::PadAxis::LeftX, 0.9f);
  bot.frames(25);
  input->movePadAxis(engine::PadAxis::LeftX, 0.0f);
  input->releasePad(engine::PadButton::A);
  bot.frames(10);

  bot.click("Canvas/Top/Save");
  bot.frames(60);
  bot.click("Canvas/Top/Back");
  bot.frames(60);
  session.stop();
  std::printf("drawbot: recorded to %s, now in %s\n", out.c_str(), e.activeScene().name().c_str());
  return e.activeScene().name() == "MainMenu" ? 0 : 1;
}
