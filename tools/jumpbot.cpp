// Demo maker for the platformer levels: plays a level headless from the plan
// that tools/gen_ride.py writes next to it (where each jump, crouch and turn
// starts), pressing keys as a player would while watching where the
// character is, and records the input. The result is an ordinary recording
// that `game --replay` and the demo tests play back frame for frame.
//
//   jumpbot --scene Level28Final --plan tools/ride_plans/Level28Final.json
//           --out content/demos/Level28Final-win.rec [--mode win|over]
//
// "win" follows the plan to the flag and presses the win page's next button;
// "over" follows it too but leaves out the first jump, into a pit or spikes.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "demo_bot.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "heroes/platformer/PlayerControl.h"

namespace {

using demobot::shown;

int usage() {
  std::fprintf(stderr, "usage: jumpbot --scene NAME --plan FILE --out FILE [--mode win|over] [--content DIR]\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  demobot::Args args;
  if (!args.parse(argc, argv, {"--scene", "--plan", "--out", "--mode", "--content"})) return usage();
  const std::string scene = args.get("--scene"), planFile = args.get("--plan"), out = args.get("--out"),
                    mode = args.get("--mode", "win");
  if (scene.empty() || out.empty() || planFile.empty() || (mode != "win" && mode != "over")) return usage();
  std::ifstream in(planFile);
  nlohmann::json plan = nlohmann::json::parse(in, nullptr, false);
  if (!plan.is_array()) return usage();
  if (mode == "over")
    for (size_t i = 0; i < plan.size(); ++i)
      if (plan[i]["kind"] == "jump") {
        plan.erase(i);
        break;
      }

  demobot::Session session("jumpbot", args.get("--content"));
  if (!session.record(scene, out)) return 2;
  engine::Engine& e = session.engine();
  engine::Input* input = session.input();

  using engine::Key;
  auto press = [&](Key k) { input->pressKey(k); };
  auto release = [&](Key k) { input->releaseKey(k); };
  size_t step = 0;
  int phase = 0;
  int64_t frame = 0, airJumpAt = -1, releaseSpaceAt = -1, endAt = -1, phaseAt = 0;
  bool right = false;
  auto holdRight = [&](bool on) {
    if (on != right) on ? press(Key::Right) : release(Key::Right);
    right = on;
  };
  auto jump = [&] {
    press(Key::Space);
    releaseSpaceAt = frame + 3;
  };
  frame = session.run(60 * 90, [&](int64_t now) {
    frame = now;
    engine::Object* hero = e.find("Jumper");
    auto* pc = hero ? hero->getComponent<PlayerControl>() : nullptr;
    if (frame == releaseSpaceAt) release(Key::Space);
    if (frame == airJumpAt) jump();
    if (endAt < 0 && (shown(e, "Canvas/WinPage") || shown(e, "Canvas/LosePage"))) {
      holdRight(false);
      endAt = frame + 60;
      if (shown(e, "Canvas/WinPage")) press(Key::Return);
    }
    if (endAt >= 0) {
      if (frame == endAt - 57) release(Key::Return);
      if (frame >= endAt) return false;
    } else if (pc && frame >= 5) {
      float x = hero->transform().position().x, y = hero->transform().position().y;
      const nlohmann::json* s = step < plan.size() ? &plan[step] : nullptr;
      std::string kind = s ? (*s)["kind"].get<std::string>() : "";
      if (kind == "jump") {
        holdRight(true);
        if (x >= (*s)["x"].get<float>() && pc->groundedNow()) {
          if (std::getenv("JUMPBOT_TRACE"))
            std::printf("jump %zu at frame %lld x %.2f y %.2f\n", step, (long long)frame, x, y);
          jump();
          if ((*s)["double"].get<bool>()) airJumpAt = frame + 14;
          ++step;
        }
      } else if (kind == "crouch") {
        holdRight(true);
        if (phase == 0 && x >= (*s)["from"].get<float>()) {
          press(Key::Down);
          phase = 1;
        } else if (phase == 1 && x >= (*s)["to"].get<float>()) {
          release(Key::Down);
          phase = 0;
          ++step;
        }
      } else if (kind == "turn") {
        // Under the ledge to the wall, up and left onto the ledge with both
        // jumps, along it to its far end, then right with both jumps over
        // the wall.
        float x0 = (*s)["x"].get<float>(), y0 = (*s)["y"].get<float>();
        bool onLedge = pc->groundedNow() && y > y0 + 2.2f;
        if (phase == 0) {
          holdRight(true);
          if (x >= x0 + 5.4f && pc->groundedNow()) {
            holdRight(false);
            press(Key::Left);
            phase = 1;
            phaseAt = frame;
          }
        } else if (phase == 1 && frame == phaseAt + 6) {
          jump();
          airJumpAt = frame + 12;
          phase = 2;
        } else if (phase == 2 && x < x0 + 2.2f) {
          release(Key::Left);
          phase = 3;
        } else if (phase == 3 && onLedge) {
          press(Key::Left);
          phase = 4;
        } else if (phase == 4 && x <= x0 + 0.8f) {
          release(Key::Left);
          holdRight(true);
          phase = 5;
        } else if (phase == 5 && x >= x0 + 1.4f) {
          jump();
          airJumpAt = frame + 18;
          phase = 0;
          ++step;
        }
      } else {
        holdRight(true);
      }
    }
    return true;
  });
  session.finish(frame, " (" + std::to_string(step) + " of " + std::to_string(plan.size()) + " moves)");
  return 0;
}
