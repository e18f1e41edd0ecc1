/*
 * Runs the ping-pong as a chain of routines. onEnable places the object and starts StartUp, which
 * waits, works out nPos1 and nPos2 and starts Move; Move starts itself again after each full
 * cycle. The two end points are computed on every enable, so values given to them in content are
 * overwritten.
 */
#include "actors/TranslateBackForth.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"

namespace {

constexpr double kSettleTime = 0.05;

engine::Registration<TranslateBackForth> registration("TranslateBackForth", [](auto& t) {
  t.field("pos1", &TranslateBackForth::pos1)
      .field("pos2", &TranslateBackForth::pos2)
      .field("lerpTime", &TranslateBackForth::lerpTime)
      .field("waitTime", &TranslateBackForth::waitTime)
      .field("freezeX", &TranslateBackForth::freezeX)
      .field("freezeY", &TranslateBackForth::freezeY)
      .field("freezeZ", &TranslateBackForth::freezeZ)
      .field("nPos1", &TranslateBackForth::nPos1)
      .field("nPos2", &TranslateBackForth::nPos2)
      .field("useUnscaledTime", &TranslateBackForth::useUnscaledTime)
      .routine("StartUp", &TranslateBackForth::StartUp)
      .routine("Move", &TranslateBackForth::Move);
});

}  // namespace

void TranslateBackForth::onEnable() {
  transform().setLocalPosition(pos1);
  startRoutine(StartUp(), "StartUp");
}

engine::Routine TranslateBackForth::StartUp() {
  transform().setLocalPosition(pos1);
  // Scaled even for an unscaled mover: in a paused scene it waits for play.
  co_await engine::wait(kSettleTime);
  // Read after the wait, so a frozen axis keeps whatever the object has by then. With freezeY set
  // and y at 2, ends of (0,0,0) and (4,4,4) become (0,2,0) and (4,2,4).
  const engine::Vec3 here = transform().localPosition();
  nPos1 = {freezeX ? here.x : pos1.x, freezeY ? here.y : pos1.y, freezeZ ? here.z : pos1.z};
  nPos2 = {freezeX ? here.x : pos2.x, freezeY ? here.y : pos2.y, freezeZ ? here.z : pos2.z};
  startRoutine(Move(), "Move");
}

engine::Routine TranslateBackForth::Move() {
  // Outbound, then the return leg; each lands exactly on its end point.
  for (int leg = 0; leg < 2; ++leg) {
    const engine::Vec3 from = leg == 0 ? nPos1 : nPos2;
    const engine::Vec3 to = leg == 0 ? nPos2 : nPos1;
    timer = 0;
    // A lerpTime of zero or less skips the loop, so the division inside never sees it.
    while (timer < lerpTime) {
      timer += useUnscaledTime ? time().unscaledDeltaTime : time().deltaTime;
      // The cap stops the last frame from overshooting: with a lerpTime of 1, a timer of 1.01
      // still gives 1.
      transform().setLocalPosition(engine::Vec3::lerp(from, to, std::min(timer / lerpTime, 1.0f)));
      co_await engine::nextFrame();
    }
    // The rest uses the same clock as the movement, so an unscaled mover keeps its rhythm while
    // the time scale is 0.
    if (useUnscaledTime)
      co_await engine::waitReal(waitTime);
    else
      co_await engine::wait(waitTime);
  }
  startRoutine(Move(), "Move");
}
