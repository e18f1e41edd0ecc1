// Demo maker for the archery levels: plays a range headless with the mouse
// as a player would (drag back from the bow, let go), while the input
// subsystem records. "win" aims every shot at a hanging target, switches
// bows where the level has a switch, and presses the win page's next button;
// "over" looses every arrow weakly into the ground until the lose page shows.
//
//   archerybot --scene Level25Final --out content/demos/Level25Final-win.rec [--mode win|over] [--content DIR]
//              [--size 800x1280]   (plays on a screen of that shape, for looking at phones)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "archery/ArcheryRange.h"
#include "archery/Bows.h"
#include "archery/Target.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/physics/physics3d.h"
#include "engine/platform/desktop.h"
#include "engine/render/camera.h"
#include "engine/render/render.h"
#include "engine/ui/ui_rect.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSpeed = 25;   // full draw
constexpr float kGravity = 9.81f;
constexpr float kWallZ = 0.6f;  // the face of the range's aiming wall

struct Bow {
  engine::Object* object = nullptr;
  bool ready = false;  // a volley on the string, not yet shot
  bool leftThird = false;
  float minAngle = -180, maxAngle = 180;
};

template <class B>
bool read(engine::Object& o, Bow& out) {
  auto* b = o.getComponent<B>();
  if (!b) return false;
  out.object = &o;
  out.ready = b->LoadedArrows() == B::kVolley && !b->ArrowShot();
  out.leftThird = B::Traits::kZone == archery::AimZone::LeftThird;
  if constexpr (B::Traits::kClampAngle) {
    out.minAngle = B::Traits::kMinAngle;
    out.maxAngle = B::Traits::kMaxAngle;
  }
  return true;
}

Bow activeBow(ArcheryRange& range) {
  Bow bow;
  for (auto& h : range.bows) {
    engine::Object* o = h.get();
    if (!o || !o->activeInHierarchy()) continue;
    read<SingleArrow>(*o, bow) || read<MultipleArrow>(*o, bow) || read<TripleArrow>(*o, bow) || read<BowArrow>(*o, bow);
    if (bow.object) break;
  }
  return bow;
}

engine::Vec2 centreOf(engine::Engine& e, const std::string& path) {
  engine::Object* o = e.find(path);
  auto* r = o ? o->getComponent<engine::UiRect>() : nullptr;
  if (!r) return {-1, -1};
  engine::Rect s = r->screenRect();
  return {s.x + s.w / 2, s.y + s.h / 2};
}

bool shown(engine::Engine& e, const std::string& path) {
  engine::Object* o = e.find(path);
  return o && o->activeInHierarchy();
}

// The low angle (degrees) that carries a full-draw arrow through (dx, dy); false when out of reach.
bool aimAngle(float dx, float dy, float& degrees) {
  float v2 = kSpeed * kSpeed;
  float disc = v2 * v2 - kGravity * (kGravity * dx * dx + 2 * dy * v2);
  if (disc < 0 || dx <= 0) return false;
  degrees = std::atan((v2 - std::sqrt(disc)) / (kGravity * dx)) * engine::kRadToDeg;
  return true;
}

int usage() {
  std::fprintf(stderr, "usage: archerybot --scene NAME --out FILE [--mode win|over] [--content DIR] [--size WxH]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scene, out, mode = "win", content, size = "1280x720";
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--scene") scene = argv[i + 1];
    else if (a == "--out") out = argv[i + 1];
    else if (a == "--mode") mode = argv[i + 1];
    else if (a == "--content") content = argv[i + 1];
    else if (a == "--size") size = argv[i + 1];
    else return usage();
  }
  if (scene.empty() || out.empty() || (mode != "win" && mode != "over")) return usage();

  engine::EngineOptions opts;
  if (!content.empty()) opts.contentDir = content;
  opts.headless = true;
  opts.echoLog = false;
  engine::Engine e(opts);
  auto* input = e.subsystem<engine::Input>();
  int w = 0, h = 0;
  if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 64 || h < 64) return usage();
  if (auto* render = engine::Render::of(e); render && (w != 1280 || h != 720)) render->useOffscreen(w, h);
  if (input) input->setWindowSize(w, h);
  if (!input || !e.loadScene(scene)) {
    std::fprintf(stderr, "archerybot: cannot load %s\n", scene.c_str());
    return 2;
  }
  input->startRecording(out, scene);

  const int64_t maxFrames = 60 * 150;
  int64_t frame = 0, releaseAt = -1, nextShotAt = 30, endAt = -1, tapUpAt = -1;
  std::map<const Target*, int64_t> upSince, shotAt;
  std::vector<std::string> switches;  // bow buttons still to try
  bool switchesPlanned = false;
  int shots = 0, idle = 0;

  for (; frame < maxFrames && !e.quitRequested(); ++frame) {
    ArcheryRange* range = ArcheryRange::instance;
    engine::Camera* cam = engine::Camera::main(e);
    if (range && cam && endAt < 0) {
      if (!switchesPlanned) {
        switchesPlanned = true;
        if (e.find("Canvas/Hud/Bow2"))
          switches = mode == "win" ? std::vector<std::string>{"Canvas/Hud/Bow2", "Canvas/Hud/Bow1", "Canvas/Hud/Bow3"}
                                   : std::vector<std::string>{"Canvas/Hud/Bow2", "Canvas/Hud/Bow1"};
      }
      for (Target* t : e.findObjectsOfType<Target>())
        if (!upSince.count(t)) upSince[t] = frame;
      for (auto it = upSince.begin(); it != upSince.end();) {
        if (it->first->object().activeInHierarchy()) {
          ++it;
          continue;
        }
        shotAt.erase(it->first);
        it = upSince.erase(it);
      }

      if (shown(e, "Canvas/WinPage") || shown(e, "Canvas/LosePage")) {
        bool won = shown(e, "Canvas/WinPage");
        std::printf("frame %lld: %s after %d shots, %d hits\n", static_cast<long long>(frame), won ? "won" : "lost", shots,
                    range->Score());
        endAt = frame + (won ? 70 : 60);
      } else if (releaseAt >= 0) {
        if (frame >= releaseAt) {
          input->releasePointer();
          releaseAt = -1;
          nextShotAt = frame + 12;
        }
      } else if (frame >= nextShotAt) {
        Bow bow = activeBow(*range);
        idle = bow.ready ? 0 : idle + 1;
        // "over" with a bow switch: an empty bow hands over to the next one.
        if (mode == "over" && idle > 60 && !switches.empty()) {
          input->pressPointer(centreOf(e, switches.front()));
          releaseAt = frame + 3;
          switches.erase(switches.begin());
          idle = 0;
          goto step;
        }
        if (getenv("BOT_DEBUG") && frame % 60 == 0)
          std::printf("frame %lld bow %s ready %d targets %zu\n", (long long)frame, bow.object ? bow.object->name().c_str() : "-", bow.ready, upSince.size());
        if (bow.object && bow.ready) {
          engine::Vec3 bp = bow.object->transform().position();
          bool fire = false;
          float angle = -30, pull = 0.6f;  // "over": a weak shot into the ground before the bow
          if (mode == "over") {
            fire = true;
          } else if (!switches.empty() && shots >= 1 + 2 * (3 - static_cast<int>(switches.size()))) {
            // Try each bow of the switch once, then go back to the one it started with.
            engine::Vec2 px = centreOf(e, switches.front());
            input->pressPointer(px);
            releaseAt = frame + 3;
            switches.erase(switches.begin());
            goto step;
          } else {
            // The hanging target with the longest life left that the arrow can still reach in time.
            const Target* best = nullptr;
            for (auto& [t, since] : upSince) {
              if (t->KnockedLoose() || shotAt.count(t)) continue;
              float left = t->deactivateTime - static_cast<float>(frame - since) * kFrame;
              engine::Vec3 tp = t->transform().position();
              float a = 0;
              if (left < 1.2f || !aimAngle(tp.x - bp.x, tp.y - bp.y, a) || a < bow.minAngle || a > bow.maxAngle) continue;
              if (!best || since > upSince[best]) best = t, angle = a;
            }
            if (best) {
              shotAt[best] = frame;
              fire = true;
              pull = 3.3f;
            }
          }
          if (fire) {
            float r = angle * engine::kDegToRad;
            engine::Vec3 finger{bp.x - pull * std::cos(r), bp.y - pull * std::sin(r), kWallZ};
            engine::Vec3 s = cam->worldToScreenPoint(finger);
            engine::Vec2 px{s.x, cam->pixelHeight() - s.y};
            input->pressPointer(px);
            releaseAt = frame + 4;
            ++shots;
            if (getenv("BOT_DEBUG"))
              std::printf("frame %lld shot %d angle %.1f finger px %.0f,%.0f score %d\n", (long long)frame, shots, angle, px.x, px.y, range->Score());
          }
        }
      }
    }
  step:
    if (endAt >= 0 && frame == endAt && mode == "win") {
      engine::Vec2 px = centreOf(e, "Canvas/WinPage/Panel/Next");
      if (px.x < 0) px = centreOf(e, "Canvas/WinPage/Next");
      input->pressPointer(px);
      tapUpAt = frame + 3;
    }
    if (tapUpAt >= 0 && frame == tapUpAt) input->releasePointer();
    if (endAt >= 0 && frame >= endAt + (mode == "win" ? 6 : 0)) break;
    engine::runOneFrame(e, kFrame);
  }
  input->stopRecording();
  std::printf("archerybot: %lld frames recorded to %s\n", static_cast<long long>(frame), out.c_str());
  return endAt >= 0 ? 0 : 1;
}
