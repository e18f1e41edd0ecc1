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
// A "grab" in a plan is a jump at something hung over the run (a key, a switch),
// checked afterwards; a level that ends on the way home ends the demo in the
// scene that opens. Slow-motion stretches are told as the time scale changes.
// Everything that happens to the hero is printed, for tuning the levels.
//
//   levelbot --scene World1 --out FILE --walk Canvas/A,Canvas/B [--content DIR]
//
// taps the named buttons of a menu one after the other, each once it shows
// ("touch" touches the screen, for a splash), and ends a second after the
// last scene change.
//
//   levelbot --tour tools/level_plans --out FILE [--content DIR]
//
// plays the game from launch: the splashes skipped, the menu, the map, the
// world's first three levels won in a row through the win pages' next buttons,
// then home and back to the map with the stars earned.
//
//   levelbot --replay FILE --size 800x1280 --shot 300:/tmp/a.png [--shot ...]
//            [--click 200:Canvas/Hud/PauseButton ...]
//
// replays a recording headless on a screen of another size, clicks the named
// buttons before the given frames and saves pictures of the given frames, for
// checking the layout on phones.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "demo_bot.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/ui/button.h"
#include "flow/Goal.h"
#include "heroes/main/MainKit.h"
#include "actors/ObjectMove.h"
#include "heroes/main/Controls.h"

namespace {

using demobot::centreOf;
using demobot::kFrame;
using demobot::shown;

struct Action {
  float x = 0;
  std::string kind;  // jump, grab, duck, jumpOver, shoot
  float until = 0;
  std::string target;
  std::string why;
  float bandLeft = 0, bandRight = 0, speed = 0;  // a soldier's patrol
  bool done = false;
  bool started = false;
  bool told = false;
};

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

int usage() {
  std::fprintf(
      stderr,
      "usage: levelbot --scene NAME --plan FILE --out FILE [--mode win|over|pit] [--content DIR]\n"
      "       levelbot --scene NAME --out FILE --walk BUTTON[,BUTTON...] [--content DIR]\n"
      "       levelbot --tour PLANS_DIR --out FILE [--content DIR]\n"
      "       levelbot --replay FILE --size WxH --shot FRAME:FILE.png [--click FRAME:BUTTON] [--content DIR]\n");
  return 2;
}

int replayShots(const std::string& file, const std::string& size, const std::vector<std::string>& shots,
                const std::vector<std::string>& clicks, const std::string& content) {
  int w = 0, h = 0;
  if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64) return usage();
  demobot::Session session("levelbot", content);
  engine::Engine& e = session.engine();
  engine::Input* input = session.input();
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
  session.run(std::numeric_limits<int64_t>::max(), [&](int64_t) {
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
    return true;
  });
  return 0;
}

// Taps the buttons in turn, as a finger would, each once it is shown and can
// be pressed, whatever scene it is in by then.
int walkButtons(const std::string& scene, const std::string& out, const std::string& list, const std::string& content) {
  std::vector<std::string> buttons;
  for (size_t at = 0; at <= list.size();) {
    size_t comma = list.find(',', at);
    if (comma == std::string::npos) comma = list.size();
    if (comma > at) buttons.push_back(list.substr(at, comma - at));
    at = comma + 1;
  }
  if (buttons.empty()) return usage();
  demobot::Session session("levelbot", content);
  if (!session.record(scene, out)) return 2;
  engine::Engine& e = session.engine();
  engine::Input* input = session.input();
  size_t next = 0;
  int64_t upAt = -1, tapAfter = 40, endAt = -1, waited = 0;
  std::string lastScene = scene;
  bool stuck = false;
  const int64_t frames = session.run(60 * 60, [&](int64_t frame) {
    if (e.activeScene().name() != lastScene) {
      lastScene = e.activeScene().name();
      std::printf("frame %lld: in %s\n", static_cast<long long>(frame), lastScene.c_str());
      tapAfter = frame + 40;
      if (next == buttons.size()) endAt = frame + 60;
    }
    if (endAt >= 0 && frame >= endAt) return false;
    if (upAt >= 0 && frame >= upAt) {
      input->touchUp(kJumpFinger);
      upAt = -1;
      tapAfter = frame + 40;
      if (next == buttons.size() && endAt < 0) endAt = frame + 120;
    }
    if (upAt < 0 && next < buttons.size() && frame >= tapAfter && !e.loading() && buttons[next] == "touch") {
      // A splash takes a touch anywhere.
      std::printf("frame %lld: touch\n", static_cast<long long>(frame));
      input->touchDown(kJumpFinger, {320, 200});
      upAt = frame + 4;
      ++next;
    } else if (upAt < 0 && next < buttons.size() && frame >= tapAfter && !e.loading()) {
      engine::Object* o = e.find(buttons[next]);
      auto* b = o ? o->getComponent<engine::Button>() : nullptr;
      if (b && o->activeInHierarchy() && b->isInteractable()) {
        std::printf("frame %lld: tap %s\n", static_cast<long long>(frame), buttons[next].c_str());
        input->touchDown(kJumpFinger, centreOf(e, buttons[next]));
        upAt = frame + 4;
        ++next;
        waited = 0;
      } else if (++waited > 60 * 10) {
        std::fprintf(stderr, "levelbot: no button %s to tap in %s\n", buttons[next].c_str(), lastScene.c_str());
        stuck = true;
        return false;
      }
    }
    return true;
  });
  if (stuck) return 1;
  session.finish(frames);
  return 0;
}

// One level played from its plan: fed a frame at a time, it presses what the
// plan says and tells how the run ended.
class LevelPlay {
public:
  enum class State { Playing, Won, Lost, Home };

  bool load(const std::string& planFile, const std::string& mode) {
    std::ifstream in(planFile);
    if (!in) {
      std::fprintf(stderr, "levelbot: cannot read %s\n", planFile.c_str());
      return false;
    }
    nlohmann::json plan = nlohmann::json::parse(in);
    scene_ = plan.value("scene", std::string());
    physics_.runSpeed = plan.value("runSpeed", physics_.runSpeed);
    physics_.jumpSpeed = plan.value("jumpSpeed", physics_.jumpSpeed);
    physics_.gravity = plan.value("gravity", physics_.gravity);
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
      actions_.push_back(act);
    }
    mode_ = mode;
    // "over" leaves out the first jump over a gap; "pit" the first over lava,
    // which shows what a trip back to the checkpoint costs.
    if (mode == "over" || mode == "pit") {
      const std::string skipped = mode == "over" ? "gap" : "lava";
      for (auto& a : actions_)
        if (a.why == skipped) {
          a.done = true;  // the jump that is left out
          break;
        }
    }
    return true;
  }

  State state() const { return state_; }
  // The run is over and the interstitial, if one came, is closed.
  bool settled() const { return state_ != State::Playing && adTapAt_ < 0; }

  void step(engine::Engine& e, engine::Input& input, int64_t frame) {
    Controls* hero = e.findObjectOfType<Controls>();
    auto* manager = e.findObjectOfType<LevelManager>();
    Goal* mainGoal = Goal::instance.get();
    GoalKid* kidGoal = GoalKid::instance.get();
    const bool inLevel = e.activeScene().name() == scene_;
    const bool complete = inLevel && ((mainGoal && mainGoal->levelComplete()) || (kidGoal && kidGoal->levelComplete()));
    const float elapsed = mainGoal ? mainGoal->elapsed() : kidGoal ? kidGoal->elapsed() : 0;

    if (e.timeScale() != lastScale_ && state_ == State::Playing) {
      std::printf("frame %lld: time scale %.2f%s\n", static_cast<long long>(frame), e.timeScale(),
                  e.timeScale() < 1 ? " (slow motion)" : "");
      lastScale_ = e.timeScale();
    }
    if (state_ == State::Playing) {
      if (!inLevel && started_) {
        std::printf("frame %lld: on the way home, in %s\n", static_cast<long long>(frame),
                    e.activeScene().name().c_str());
        if (mode_ == "over") std::printf("levelbot: the hero was meant to fall\n");
        state_ = State::Home;
        return;
      }
      started_ = started_ || inLevel;
      if (complete) {
        std::printf("frame %lld: goal reached after %.2f s of game time, health %d\n", static_cast<long long>(frame),
                    elapsed, manager ? manager->HealthCount : -1);
        if (mode_ == "over") std::printf("levelbot: the hero was meant to fall\n");
        std::printf("stars: %d\n", elapsed < 65 ? 3 : elapsed < 70 ? 2 : elapsed < 85 ? 1 : 0);
        state_ = State::Won;
        adTapAt_ = 0;
        adWaitUntil_ = frame + 60;
      } else if (inLevel && shown(e, "Canvas/GameOverPage")) {
        std::printf("frame %lld: game over\n", static_cast<long long>(frame));
        state_ = State::Lost;
      }
    }

    // Close the interstitial as soon as it lets us.
    if (adTapAt_ == 0) {
      engine::Object* b = e.find("AdOverlay/Button");
      if (b && b->getComponent<engine::Button>() && b->getComponent<engine::Button>()->isInteractable()) {
        input.touchDown(kAdFinger, centreOf(e, "AdOverlay/Button"));
        adTapAt_ = frame + 4;
      } else if (!b && frame > adWaitUntil_) {
        adTapAt_ = -1;  // no ad came up
      }
    } else if (adTapAt_ > 0 && frame >= adTapAt_) {
      input.touchUp(kAdFinger);
      adTapAt_ = -1;
    }

    if (hero && manager) {
      if (frame > 2 && lastHealth_ >= 0 && manager->HealthCount != lastHealth_)
        std::printf("frame %lld: hurt at x %.2f, health %d\n", static_cast<long long>(frame),
                    hero->transform().position().x, manager->HealthCount);
      lastHealth_ = manager->HealthCount;
      bool hidden = !hero->enabled();
      if (hidden && !wasHidden_)
        std::printf("frame %lld: fell into a pit at x %.2f\n", static_cast<long long>(frame),
                    hero->transform().position().x);
      wasHidden_ = hidden;
    }

    if (releaseShootAt_ >= 0 && frame >= releaseShootAt_) {
      input.touchUp(kShootFinger);
      releaseShootAt_ = -1;
    }
    if (releaseJumpAt_ >= 0 && frame >= releaseJumpAt_) {
      input.touchUp(kJumpFinger);
      releaseJumpAt_ = -1;
    }
    if (hero && hero->enabled() && state_ == State::Playing) press(e, input, *hero, frame);
  }

private:
  void press(engine::Engine& e, engine::Input& input, Controls& hero, int64_t frame) {
    float hx = hero.transform().position().x;
    // Back at a checkpoint: the obstacles from there on come again.
    if (hx < lastX_ - 5.0f) {
      std::printf("frame %lld: back at the checkpoint, x %.2f\n", static_cast<long long>(frame), hx);
      for (auto& a : actions_) {
        bool ahead = a.x >= hx - 0.5f;
        if (a.kind == "jumpOver") ahead = a.bandRight > hx;
        if (ahead) a.done = a.started = a.told = false;
      }
    }
    lastX_ = hx;
    for (auto& a : actions_) {
      // A key is gone once taken; a switch stays where it hangs.
      if (a.kind == "grab" && a.done && !a.told && a.why == "key" && hx > a.x + 6.0f) {
        engine::Object* t = e.find(a.target);
        std::printf("frame %lld: %s %s\n", static_cast<long long>(frame), a.target.c_str(),
                    t && t->activeInHierarchy() ? "missed" : "taken");
        a.told = true;
      }
      if (a.done || hx < a.x) continue;
      if (a.kind == "shoot") {
        // Only with a bullet in hand: the button shows then.
        if (shown(e, "Canvas/Hud/RangedButton") && releaseShootAt_ < 0) {
          std::printf("frame %lld: shoot at x %.2f (%s)\n", static_cast<long long>(frame), hx, a.target.c_str());
          input.touchDown(kShootFinger, centreOf(e, "Canvas/Hud/RangedButton"));
          releaseShootAt_ = frame + 4;
        }
        a.done = true;
        continue;
      }
      if (a.kind == "duck") {
        if (!a.started) {
          input.touchDown(kDuckFinger, centreOf(e, "Canvas/Hud/DuckButton"));
          a.started = true;
        } else if (hx >= a.until) {
          input.touchUp(kDuckFinger);
          a.done = true;
        }
        continue;
      }
      bool canJump = hero.onGround && releaseJumpAt_ < 0 && shown(e, "Canvas/Hud/JumpButton");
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
        bool now = clearsSoldier(physics_, a, hx, sx, heading, 0);
        bool later = clearsSoldier(physics_, a, hx, sx, heading, 2);
        if (!canJump || !now || later) continue;
        std::printf("  soldier at %.2f heading %d, band %.2f..%.2f, predicted %.2f at landing\n", sx, heading,
                    a.bandLeft, a.bandRight, soldierAfter(a, sx, heading, 48));
      } else if (!canJump) {
        if (hx > a.x + 2.0f) {
          std::printf("frame %lld: missed the jump at %.2f (%s)\n", static_cast<long long>(frame), a.x, a.why.c_str());
          a.done = true;
        }
        continue;
      }
      std::printf("frame %lld: jump at x %.2f (%s)\n", static_cast<long long>(frame), hx, a.why.c_str());
      input.touchDown(kJumpFinger, centreOf(e, "Canvas/Hud/JumpButton"));
      releaseJumpAt_ = frame + 4;
      a.done = true;
      break;
    }
  }

  std::vector<Action> actions_;
  Physics physics_;
  std::string scene_, mode_;
  State state_ = State::Playing;
  bool started_ = false;
  int64_t releaseJumpAt_ = -1, releaseShootAt_ = -1, adTapAt_ = -1, adWaitUntil_ = 0;
  int lastHealth_ = -1;  // unknown until the manager has started
  bool wasHidden_ = false;
  float lastX_ = 0;
  float lastScale_ = 1.09f;
};

// The play-through from launch: the splashes skipped, the menu's play button,
// Raje's world on the map, its first three levels won one after another
// through the win pages' next buttons, then home and back to the map.
int tour(const std::string& out, const std::string& plans, const std::string& content) {
  struct Step {
    std::string kind, arg;  // tap BUTTON, touch (anywhere), play SCENE
  };
  std::vector<Step> steps = {{"touch", ""},
                             {"tap", "Canvas/Play"},
                             {"tap", "Canvas/LevelStage/Packs1/World1Pack"},
                             {"tap", "Canvas/MainWorldPage/Level1"},
                             {"play", "Level1.1"},
                             {"tap", "Canvas/WinPage/Panel/Next"},
                             {"play", "Level1.2"},
                             {"tap", "Canvas/WinPage/Panel/Next"},
                             {"play", "Level1.3"},
                             {"tap", "Canvas/WinPage/Panel/Home"},
                             {"tap", "Canvas/Play"},
                             {"tap", "Canvas/LevelStage/Packs1/World1Pack"}};
  demobot::Session session("levelbot", content);
  if (!session.recordFromLaunch(out)) return 2;
  engine::Engine& e = session.engine();
  engine::Input* input = session.input();
  std::unique_ptr<LevelPlay> play;
  size_t next = 0;
  int64_t upAt = -1, readyAt = 60, endAt = -1;
  std::string lastScene;
  int failed = 0;
  const int64_t frames = session.run(60 * 600, [&](int64_t frame) {
    if (endAt >= 0 && frame >= endAt) return false;
    if (e.activeScene().name() != lastScene) {
      // A fresh scene settles before it is touched.
      lastScene = e.activeScene().name();
      readyAt = std::max(readyAt, frame + 40);
    }
    if (upAt >= 0 && frame >= upAt) {
      input->touchUp(kJumpFinger);
      upAt = -1;
      readyAt = frame + 45;
    }
    if (play) {
      play->step(e, *input, frame);
      if (play->state() == LevelPlay::State::Lost) {
        std::fprintf(stderr, "levelbot: lost %s on the tour\n", steps[next - 1].arg.c_str());
        failed = 1;
        return false;
      }
      if (play->settled()) {
        play.reset();
        readyAt = frame + 60;  // a look at the win page
      }
    } else if (next == steps.size()) {
      if (endAt < 0) endAt = frame + 120;  // a look at the map's stars
    } else if (upAt < 0 && frame >= readyAt && !e.loading()) {
      const Step& s = steps[next];
      if (s.kind == "touch") {
        std::printf("frame %lld: touch to skip the splash\n", static_cast<long long>(frame));
        input->touchDown(kJumpFinger, {320, 200});
        upAt = frame + 4;
        ++next;
      } else if (s.kind == "play") {
        if (e.activeScene().name() == s.arg) {
          std::printf("frame %lld: playing %s\n", static_cast<long long>(frame), s.arg.c_str());
          play = std::make_unique<LevelPlay>();
          if (!play->load(plans + "/" + s.arg + ".json", "win")) {
            failed = 2;
            return false;
          }
          ++next;
        }
      } else {
        engine::Object* o = e.find(s.arg);
        auto* b = o ? o->getComponent<engine::Button>() : nullptr;
        if (b && o->activeInHierarchy() && b->isInteractable()) {
          std::printf("frame %lld: tap %s in %s\n", static_cast<long long>(frame), s.arg.c_str(),
                      e.activeScene().name().c_str());
          input->touchDown(kJumpFinger, centreOf(e, s.arg));
          upAt = frame + 4;
          ++next;
        }
      }
    }
    return true;
  });
  if (failed) return failed;
  session.stop();
  if (next < steps.size()) {
    std::fprintf(stderr, "levelbot: the tour stopped before step %zu (%s %s)\n", next, steps[next].kind.c_str(),
                 steps[next].arg.c_str());
    return 1;
  }
  session.finish(frames);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  demobot::Args args;
  if (!args.parse(argc, argv,
                  {"--scene", "--replay", "--size", "--plan", "--out", "--mode", "--content", "--walk", "--tour"},
                  {"--shot", "--click"}))
    return usage();
  const std::string scene = args.get("--scene"), planFile = args.get("--plan"), out = args.get("--out"),
                    mode = args.get("--mode", "win"), content = args.get("--content"),
                    replayFile = args.get("--replay"), walk = args.get("--walk"), tourPlans = args.get("--tour");
  if (!replayFile.empty())
    return replayShots(replayFile, args.get("--size", "1280x720"), args.all("--shot"), args.all("--click"), content);
  if (!tourPlans.empty() && !out.empty()) return tour(out, tourPlans, content);
  if (!walk.empty() && !scene.empty() && !out.empty()) return walkButtons(scene, out, walk, content);
  if (scene.empty() || planFile.empty() || out.empty() || (mode != "win" && mode != "over" && mode != "pit"))
    return usage();

  LevelPlay play;
  if (!play.load(planFile, mode)) return 2;
  demobot::Session session("levelbot", content);
  if (!session.record(scene, out)) return 2;
  engine::Engine& e = session.engine();
  engine::Input& input = *session.input();

  int64_t endAt = -1;
  const int64_t maxFrames = 60 * 240;  // slow-motion stretches take longer to play
  const int64_t frames = session.run(maxFrames, [&](int64_t frame) {
    play.step(e, input, frame);
    // A look at the page the run ended on (or the scene the way home opened).
    if (endAt < 0 && play.settled()) endAt = frame + (play.state() == LevelPlay::State::Home ? 120 : 90);
    return endAt < 0 || frame < endAt;
  });
  session.finish(frames);
  return 0;
}
