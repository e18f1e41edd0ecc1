/*
 * Watches for a saving problem after each update and shows it in an overlay for kShownSeconds.
 * afterUpdate() sets and clears shown_, and the overlay draws whenever that string is not empty.
 */
#include "engine/ui/save_notice.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/painter.h"
#include "engine/render/render.h"

namespace engine {

namespace {

// After the UI, so the notice is drawn over every page.
const SubsystemRegistration kSaveNoticeRegistered("SaveNotice", [](Engine& e) { return std::make_unique<SaveNotice>(e); });

}  // namespace

SaveNotice::SaveNotice(Engine& e) : Subsystem(e) {
  if (Render* r = Render::of(e)) {
    std::weak_ptr<bool> alive = alive_;
    r->addOverlay(
        [this, alive](Painter& p) {
          // The alive check must come first: once this object is gone its flag has expired, and
          // reading shown_ would touch freed memory.
          if (!alive.lock() || shown_.empty()) return;
          // Bottom centre: between the thumb buttons of a level, clear of the HUD.
          const float sw = static_cast<float>(p.width()), sh = static_cast<float>(p.height());
          // The box is the text plus 36 pixels, but at least 12 stay free at each side of the
          // screen.
          const float w = std::min(p.measureText(shown_, 16, true).x + 36, sw - 24);
          const Rect box{(sw - w) / 2, sh - 56, w, 44};
          p.fillRoundRect(box, 10, Color(0.08f, 0.08f, 0.1f, 0.88f));
          p.drawText(shown_, {box.x + 14, box.y + 4, box.w - 28, box.h - 8},
                     {.size = 16, .color = Color(1, 0.86f, 0.5f), .align = {0.5f, 0.5f}, .bold = true, .wrap = true});
        },
        100);
  }
}

void SaveNotice::afterUpdate() {
  const double now = engine().time().unscaledTime;
  // The question is asked each frame until a problem turns up; told_ then stays set, so a later
  // problem is not announced.
  if (!told_) {
    const std::string problem = engine().prefs().savingProblem();
    if (problem.empty()) return;
    told_ = true;
    shown_ = "Progress cannot be saved: " + problem;
    until_ = now + kShownSeconds;
    Log::warning("told the player: " + shown_);
    return;
  }
  if (!shown_.empty() && now >= until_) shown_.clear();
}

}  // namespace engine
