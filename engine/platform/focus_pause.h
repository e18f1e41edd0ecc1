// When the window loses the focus the game opens its pause page, so the
// player comes back to a paused game and resumes it on purpose. Components
// that own a pause page answer the call; in a scene without one the game just
// stays frozen while the focus is away.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace engine {

class PausesOnFocusLoss {
public:
  virtual ~PausesOnFocusLoss() = default;
  // Opens the pause page as the pause button would; false when this one has
  // no page to open.
  virtual bool pauseForFocusLoss() = 0;
};

// Asks the active, enabled pause-capable components in turn until one pauses;
// true when one did. A game already stopped (time scale 0: a page is open, the
// level is won or lost) is left as it is.
inline bool pauseForFocusLoss(Engine& engine) {
  if (engine.timeScale() == 0) return false;
  bool paused = false;
  engine.forEachObject([&](Object& o) {
    if (paused || !o.activeInHierarchy()) return;
    for (const auto& c : o.components()) {
      auto* p = dynamic_cast<PausesOnFocusLoss*>(c.get());
      if (p && c->enabled() && p->pauseForFocusLoss()) {
        paused = true;
        return;
      }
    }
  });
  return paused;
}

}  // namespace engine
