// Demo maker for the crawling and climbing levels: plays a level headless from
// the plan that tools/gen_creep.py writes (the rows of the level, lane by
// lane), holding the on-screen steering buttons with touches as a player's
// thumbs would, while the input subsystem records.
//
//   creepbot --scene Level9Final --plan tools/level_plans/Level9Final.json
//            --out content/demos/Level9Final-win.rec [--mode win|over]
//
// "win" steers into a free lane of every row (the key or the switch where a row
// has one, else a crystal, else the nearest free lane), closes the ad the goal
// may bring up and presses the win page's next button; "over" steers into the
// traps and holes instead, until the run is lost.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "demo_bot.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"

namespace {

using demobot::centreOf;
using demobot::kFrame;
using demobot::shown;

constexpr int64_t kLeftFinger = 1;
constexpr int64_t kRightFinger = 2;
constexpr int64_t kTapFinger = 3;
// Past a row once the hero's body has cleared it.
constexpr float kRowClear = 0.9f;

struct Row {
  float y = 0;
  std::string cells;
};

bool interactable(engine::Engine& e, const std::string& path) {
  engine::Object* o = e.find(path);
  auto* b = o && o->activeInHierarchy() ? o->getComponent<engine::Button>() : nullptr;
  return b && b->isInteractable();
}

// The lane to be in for `row`: in "win" mode the best free one, nearest to
// `now` among equals; in "over" mode a trap or hole.
int laneFor(const Row& row, bool over, int now) {
  if (row.cells.size() != 3) return now;  // a whole-row feature: stay
  auto score = [&](char c) {
    if (over) return c == 'T' || c == 'P' ? 2 : 0;
    switch (c) {
      case 'k':
      case 'w': return 4;
      case 'c': return 3;
      case '.':
      case 's': return 2;
      default: return 0;
    }
  };
  int best = now;
  int bestScore = -1;
  for (int i = 0; i < 3; ++i) {
    int sc = score(row.cells[i]) * 10 - std::abs(i - now);
    if (sc > bestScore) {
      bestScore = sc;
      best = i;
    }
  }
  return best;
}

int usage() {
  std::fprintf(stderr, "usage: creepbot --scene NAME --plan FILE --out FILE [--mode win|over]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  demobot::Args args;
  if (!args.parse(argc, argv, {"--scene", "--plan", "--out", "--mode"})) return usage();
  const std::string scene = args.get("--scene"), planFile = args.get("--plan"), out = args.get("--out"),
                    mode = args.get("--mode", "win");
  if (scene.empty() || planFile.empty() || out.empty() || (mode != "win" && mode != "over")) return usage();
  const bool over = mode == "over";

  std::vector<Row> rows;
  std::vector<float> lanes;
  {
    std::ifstream in(planFile);
    if (!in) {
      std::fprintf(stderr, "creepbot: cannot read %s\n", planFile.c_str());
      return 2;
    }
    nlohmann::json plan = nlohmann::json::parse(in);
    for (auto& l : plan["lanes"]) lanes.push_back(l.get<float>());
    for (auto& r : plan["rows"]) rows.push_back({r["y"].get<float>(), r["cells"].get<std::string>()});
  }
  if (lanes.size() != 3) return usage();

  demobot::Session session("creepbot", "");
  if (!session.record(scene, out)) return 2;
  engine::Engine& e = session.engine();
  engine::Input* input = session.input();

  int lane = 1;
  int64_t held = 0;  // the finger down, 0 for none
  int64_t endAt = -1, tapUpAt = -1;
  bool pressedNext = false;
  const int64_t frames = session.run(60 * 150, [&](int64_t frame) {
    if (endAt >= 0 && frame >= endAt) return false;
    if (tapUpAt >= 0 && frame >= tapUpAt) {
      input->touchUp(kTapFinger);
      tapUpAt = -1;
    }
    engine::Object* hero = e.find("Hero");
    const bool winPage = shown(e, "Canvas/WinPage");
    const bool losePage = shown(e, "Canvas/LosePage");

    if (endAt < 0 && tapUpAt < 0) {
      if (interactable(e, "AdOverlay/Button")) {
        std::printf("frame %lld: closing the ad\n", static_cast<long long>(frame));
        input->touchDown(kTapFinger, centreOf(e, "AdOverlay/Button"));
        tapUpAt = frame + 4;
      } else if (winPage && !pressedNext && !e.find("AdOverlay")) {
        std::printf("frame %lld: win page, pressing next\n", static_cast<long long>(frame));
        input->touchDown(kTapFinger, centreOf(e, "Canvas/WinPage/Next"));
        tapUpAt = frame + 4;
        pressedNext = true;
        endAt = frame + 30;
      } else if (losePage) {
        std::printf("frame %lld: lose page\n", static_cast<long long>(frame));
        endAt = frame + 60;
      }
    }

    if (hero && hero->activeInHierarchy() && !winPage && !losePage) {
      const engine::Vec3 at = hero->transform().position();
      // The first row not yet cleared decides the lane.
      for (auto& r : rows) {
        if (r.y + kRowClear < at.y) continue;
        int want = laneFor(r, over, lane);
        if (want != lane) {
          std::printf("frame %lld: y %.2f, lane %d -> %d for row \"%s\" at %.2f\n", static_cast<long long>(frame), at.y,
                      lane, want, r.cells.c_str(), r.y);
          lane = want;
        }
        break;
      }
      const float dx = lanes[lane] - at.x;
      const float step = 2.6f * kFrame * e.timeScale();
      int64_t finger = std::fabs(dx) <= step * 0.6f ? 0 : dx < 0 ? kLeftFinger : kRightFinger;
      if (finger != held) {
        if (held) input->touchUp(held);
        if (finger)
          input->touchDown(finger,
                           centreOf(e, finger == kLeftFinger ? "Canvas/Hud/LeftButton" : "Canvas/Hud/RightButton"));
        held = finger;
      }
    } else if (held) {
      input->touchUp(held);
      held = 0;
    }
    return true;
  });
  session.finish(frames, pressedNext ? " (won)" : shown(e, "Canvas/LosePage") ? " (lost)" : " (unfinished)");
  return pressedNext || (over && shown(e, "Canvas/LosePage")) ? 0 : 1;
}
