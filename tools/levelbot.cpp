// Demo maker: plays a level headless from the plan that tools/gen_levels.py
// writes next to it (where each obstacle is and what gets past it), pressing
// the on-screen buttons with touches as a player's thumbs would, while the
// input subsystem records. The result is an ordinary input recording that
// `game --replay` and the demo tests play back frame for frame.
//
//   levelbot --scene Level1.1 --plan tools/level_plans/Level1.1.json
//            --out content/demos/Level1.1-win.rec [--mode win|over|pit] [--content DIR]
//
// "win" follows the plan to the goal (shooting where it says, when a bullet
// pickup has shown the ranged-strike button), waits for the interstitial and
// closes it; "over" leaves out the first jump over a gap, so the hero falls into it.
// Everything that happens to the hero is printed, for tuning the levels.
//
//   levelbot --replay FILE --size 800x1280 --shot 300:/tmp/a.png [--shot ...]
//            [--click 200:Canvas/Hud/PauseButton ...]
//
// replays a recording headless on a screen of another size, clicks the named
// buttons before the given frames and saves pictures of the given frames, for
// checking the layout on phones.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/render/render.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_rect.h"
#include "flow/Goal.h"
#include "heroes/main/MainKit.h"
#include "actors/ObjectMove.h"
#include "heroes/main/Controls.h"

namespace {

struct Action {
  float x = 0;
  std::string kind;  // jump, duck, jumpOver
  float until = 0;
  std::string target;
  std::string why;
  float bandLeft = 0, bandRight = 0, speed = 0;  // a soldier's patrol
  bool done = false;
  bool started = false;
};

constexpr float kFrame = 1.0f / 60.0f;
constexpr int64_t kJumpFinger = 1;
constexpr int64_t kDuckFinger = 2;
constexpr int64_t kAdFinger = 3;
constexpr int64_t kShootFinger = 4;
constexpr float kTimeScale = 1.09f;
constexpr float kSoldierTop = 1.85f;  // feet above this clear a soldier
constexpr float kTouchApart = 0.85f;  // half the hero's width and half a soldier's, and a little

struct Physics {
  float runSpeed = 6, jumpSpeed = 13, gravity = 29.43f;
};

// Where a patrolling soldier will be after `frames` frames, turning at the
// band's ends as ObjectMove does.
float soldierAfter(const Action& a, float x, int heading, int frames) {
  float step = a.speed * kFrame * kTimeScale;
  for (int i = 0; i < frames; ++i) {
    if (heading == 1 && x < a.bandLeft) heading = 0;
    if (heading == 0 && x > a.bandRight) heading = 1;
    x += heading == 1 ? -step : step;
  }
  return x;
}

// Whether the hero, jumping `delay` frames from now, keeps clear of the soldier.
bool clearsSoldier(const Physics& p, const Action& a, float hx, float sx, int heading, int delay) {
  float hs = p.runSpeed * kFrame * kTimeScale;
  for (int k = 0; k < 90; ++k) {
    float t = (k - delay) * kFrame * kTimeScale;
    float y = k < delay ? 0 : p.jumpSpeed * t - 0.5f * p.gravity * t * t;
    float h = hx + hs * k;
    float s = soldierAfter(a, sx, heading, k);
    if (k > delay && y <= 0) return h - s > kTouchApart;  // landed: past him, or he is still ahead
    if (y < kSoldierTop && std::fabs(h - s) < kTouchApart) return false;
  }
  return true;
}

engine::Vec2 centreOf(engine::Engine& e, const std::string& path) {
  engine::Object* o = e.find(path);
  if (!o) return {-1, -1};
  auto* r = o->getComponent<engine::UiRect>();
  if (!r) return {-1, -1};
  engine::Rect s = r->screenRect();
  return {s.x + s.w / 2, s.y + s.h / 2};
}

bool shown(engine::Engine& e, const std::string& path) {
  engine::Object* o = e.find(path);
  return o && o->activeInHierarchy();
}

int usage() {
  std::fprintf(
      stderr,
      "usage: levelbot --scene NAME --plan FILE --out FILE [--mode win|over|pit] [--content DIR]\n"
      "       levelbot --replay FILE --size WxH --shot FRAME:FILE.png [--click FRAME:BUTTON] [--content DIR]\n");
  return 2;
}

int replayShots(const std::string& file, const std::string& size, const std::vector<std::string>& shots,
                const std::vector<std::string>& clicks, const std::string& content) {
  int w = 0, h = 0;
  if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64) return usage();
  engine::EngineOptions opts;
  if (!content.empty()) opts.contentDir = content;
  opts.headless = true;
  opts.echoLog = false;
  engine::Engine e(opts);
  auto* input = e.subsystem<engine::Input>();
  auto* render = engine::Render::of(e);
  if (!input || !render) return 2;
  render->useOffscreen(w, h);
  input->setWindowSize(w, h);
  std::string scene = input->startReplay(file);
  if (!e.loadScene(scene)) return 2;
  for (auto& s : shots) {
    auto colon = s.find(':');
    if (colon == std::string::npos) return usage();
    render->requestScreenshot(std::stoll(s.substr(0, colon)), s.substr(colon + 1));
  }
  while (!e.quitRequested()) {
    for (auto& c : clicks) {
      auto colon = c.find(':');
      if (colon == std::string::npos || std::stoll(c.substr(0, colon)) != e.time().frameCount + 1) continue;
      engine::Object* o = e.find(c.substr(colon + 1));
      auto* b = o ? o->getComponent<engine::Button>() : nullptr;
      if (!b) {
        std::fprintf(stderr, "levelbot: no button %s\n", c.substr(colon + 1).c_str());
        continue;
      }
      b->pointerDown();
      b->pointerUp(true);
    }
    // The recording's tap on the ad's close button lands elsewhere on another
    // screen shape, so full-screen ads are closed here as soon as they let us.
    if (engine::Object* o = e.find("AdOverlay/Button"))
      if (auto* b = o->getComponent<engine::Button>(); b && b->isInteractable()) {
        b->pointerDown();
        b->pointerUp(true);
      }
    engine::runOneFrame(e, kFrame);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scene, planFile, out, mode = "win", content, replayFile, size = "1280x720";
  std::vector<std::string> shots, clicks;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--scene") scene = argv[i + 1];
    else if (a == "--replay") replayFile = argv[i + 1];
    else if (a == "--size") size = argv[i + 1];
    else if (a == "--shot") shots.push_back(argv[i + 1]);
    else if (a == "--click") clicks.push_back(argv[i + 1]);
    else if (a == "--plan") planFile = argv[i + 1];
    else if (a == "--out") out = argv[i + 1];
    else if (a == "--mode") mode = argv[i + 1];
    else if (a == "--content") content = argv[i + 1];
    else return usage();
  }
  if (!replayFile.empty()) return replayShots(replayFile, size, shots, clicks, content);
  if (scene.empty() || planFile.empty() || out.empty() || (mode != "win" && mode != "over" && mode != "pit"))
    return usage();

  std::vector<Action> actions;
  Physics physics;
  {
    std::ifstream in(planFile);
    if (!in) {
      std::fprintf(stderr, "levelbot: cannot read %s\n", planFile.c_str());
      return 2;
    }
    nlohmann::json plan = nlohmann::json::parse(in);
    physics.runSpeed = plan.value("runSpeed", physics.runSpeed);
    physics.jumpSpeed = plan.value("jumpSpeed", physics.jumpSpeed);
    physics.gravity = plan.value("gravity", physics.gravity);
    for (auto& a : plan["actions"]) {
      Action act;
      act.x = a["x"].get<float>();
      act.kind = a["do"].get<std::string>();
      act.until = a.value("until", 0.0f);
      act.target = a.value("target", std::string());
      act.why = a.value("why", std::string());
      if (a.contains("band")) {
        act.bandLeft = a["band"][0].get<float>();
        act.bandRight = a["band"][1].get<float>();
        act.speed = a["speed"].get<float>();
      }
      actions.push_back(act);
    }
  }
  // "over" leaves out the first jump over a gap; "pit" the first over lava,
  // which shows what a trip back to the checkpoint costs.
  if (mode == "over" || mode == "pit") {
    const std::string skipped = mode == "over" ? "gap" : "lava";
    for (auto& a : actions)
      if (a.why == skipped) {
        a.done = true;  // the jump that is left out
        break;
      }
  }

  engine::EngineOptions opts;
  if (!content.empty()) opts.contentDir = content;
  opts.headless = true;
  opts.echoLog = false;
  engine::Engine e(opts);
  auto* input = e.subsystem<engine::Input>();
  if (!input || !e.loadScene(scene)) {
    std::fprintf(stderr, "levelbot: cannot load %s\n", scene.c_str());
    return 2;
  }
  input->startRecording(out, scene);

  int64_t frame = 0;
  int64_t releaseJumpAt = -1, releaseShootAt = -1, endAt = -1, adTapAt = -1;
  int lastHealth = -1;  // unknown until the manager has started
  bool wasHidden = false;
  float lastX = 0;
  const int64_t maxFrames = 60 * 150;

  for (; frame < maxFrames && !e.quitRequested(); ++frame) {
    Controls* hero = e.findObjectOfType<Controls>();
    auto* manager = e.findObjectOfType<LevelManager>();
    Goal* goal = Goal::instance.get();

    if (endAt < 0) {
      if (goal && goal->levelComplete()) {
        std::printf("frame %lld: goal reached after %.2f s of game time, health %d\n", static_cast<long long>(frame),
                    goal->elapsed(), manager ? manager->HealthCount : -1);
        if (mode == "over") std::printf("levelbot: the hero was meant to fall\n");
        std::printf("stars: %d\n", goal->elapsed() < 65 ? 3 : goal->elapsed() < 70 ? 2 : goal->elapsed() < 85 ? 1 : 0);
        adTapAt = 0;
        endAt = frame + 60 * 8;
      } else if (shown(e, "Canvas/GameOverPage")) {
        std::printf("frame %lld: game over\n", static_cast<long long>(frame));
        endAt = frame + 90;
      }
    }
    if (endAt >= 0 && frame >= endAt) break;

    // Close the interstitial as soon as it lets us, then look at the win page a moment.
    if (adTapAt == 0) {
      engine::Object* b = e.find("AdOverlay/Button");
      if (b && b->getComponent<engine::Button>() && b->getComponent<engine::Button>()->isInteractable()) {
        input->touchDown(kAdFinger, centreOf(e, "AdOverlay/Button"));
        adTapAt = frame + 4;
      } else if (!b && frame > endAt - 60 * 7) {
        adTapAt = -1;  // no ad came up
        endAt = std::min(endAt, frame + 90);
      }
    } else if (adTapAt > 0 && frame >= adTapAt) {
      input->touchUp(kAdFinger);
      adTapAt = -1;
      endAt = frame + 90;
    }

    if (hero && manager) {
      if (frame > 2 && lastHealth >= 0 && manager->HealthCount != lastHealth)
        std::printf("frame %lld: hurt at x %.2f, health %d\n", static_cast<long long>(frame),
                    hero->transform().position().x, manager->HealthCount);
      lastHealth = manager->HealthCount;
      bool hidden = !hero->enabled();
      if (hidden && !wasHidden)
        std::printf("frame %lld: fell into a pit at x %.2f\n", static_cast<long long>(frame),
                    hero->transform().position().x);
      wasHidden = hidden;
    }

    if (releaseShootAt >= 0 && frame >= releaseShootAt) {
      input->touchUp(kShootFinger);
      releaseShootAt = -1;
    }
    if (releaseJumpAt >= 0 && frame >= releaseJumpAt) {
      input->touchUp(kJumpFinger);
      releaseJumpAt = -1;
    }

    if (hero && hero->enabled() && endAt < 0) {
      float hx = hero->transform().position().x;
      // Back at a checkpoint: the obstacles from there on come again.
      if (hx < lastX - 5.0f) {
        std::printf("frame %lld: back at the checkpoint, x %.2f\n", static_cast<long long>(frame), hx);
        for (auto& a : actions) {
          bool ahead = a.x >= hx - 0.5f;
          if (a.kind == "jumpOver") ahead = a.bandRight > hx;
          if (ahead) a.done = a.started = false;
        }
      }
      lastX = hx;
      for (auto& a : actions) {
        if (a.done || hx < a.x) continue;
        if (a.kind == "shoot") {
          // Only with a bullet in hand: the button shows then.
          if (shown(e, "Canvas/Hud/RangedButton") && releaseShootAt < 0) {
            std::printf("frame %lld: shoot at x %.2f (%s)\n", static_cast<long long>(frame), hx, a.target.c_str());
            input->touchDown(kShootFinger, centreOf(e, "Canvas/Hud/RangedButton"));
            releaseShootAt = frame + 4;
          }
          a.done = true;
          continue;
        }
        if (a.kind == "duck") {
          if (!a.started) {
            input->touchDown(kDuckFinger, centreOf(e, "Canvas/Hud/DuckButton"));
            a.started = true;
          } else if (hx >= a.until) {
            input->touchUp(kDuckFinger);
            a.done = true;
          }
          continue;
        }
        bool canJump = hero->onGround && releaseJumpAt < 0 && shown(e, "Canvas/Hud/JumpButton");
        if (a.kind == "jumpOver") {
          engine::Object* s = e.find(a.target);
          if (!s) {
            a.done = true;
            continue;
          }
          float sx = s->transform().position().x;
          if (sx + 1.0f < hx) {
            a.done = true;
            continue;
          }
          auto* patrol = s->getComponent<ObjectMove>();
          int heading = patrol ? patrol->heading() : 0;
          // Jump at the last frame from which the jump still clears him.
          bool now = clearsSoldier(physics, a, hx, sx, heading, 0);
          bool later = clearsSoldier(physics, a, hx, sx, heading, 2);
          if (!canJump || !now || later) continue;
          std::printf("  soldier at %.2f heading %d, band %.2f..%.2f, predicted %.2f at landing\n", sx, heading,
                      a.bandLeft, a.bandRight, soldierAfter(a, sx, heading, 48));
        } else if (!canJump) {
          if (hx > a.x + 2.0f) {
            std::printf("frame %lld: missed the jump at %.2f (%s)\n", static_cast<long long>(frame), a.x,
                        a.why.c_str());
            a.done = true;
          }
          continue;
        }
        std::printf("frame %lld: jump at x %.2f (%s)\n", static_cast<long long>(frame), hx, a.why.c_str());
        input->touchDown(kJumpFinger, centreOf(e, "Canvas/Hud/JumpButton"));
        releaseJumpAt = frame + 4;
        a.done = true;
        break;
      }
    }
    engine::runOneFrame(e, kFrame);
  }
  input->stopRecording();
  std::printf("levelbot: %lld frames recorded to %s\n", static_cast<long long>(frame), out.c_str());
  return 0;
}
