/*
 * Finds the marker that governs an object by walking up its parents, and reads a preference to
 * tell whether what lies under it is hidden.
 */
#include "engine/ui/on_screen_controls.h"

#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/ui/graphic.h"

namespace engine {

namespace {

const Registration<OnScreenControls> kRegistered("OnScreenControls",
                                                 [](auto& t) { t.field("hiddenBy", &OnScreenControls::hiddenBy); });

}  // namespace

bool OnScreenControls::hidden() const { return !hiddenBy.empty() && prefs().getInt(hiddenBy) == 1; }

OnScreenControls* OnScreenControls::over(const Object& o) {
  // The nearest enabled marker decides; a disabled one is passed over and the walk goes on upward.
  for (const Object* p = &o; p; p = p->parent())
    if (auto* c = p->getComponent<OnScreenControls>(); c && c->enabled()) return c;
  return nullptr;
}

bool OnScreenControls::hides(const Graphic& g) {
  OnScreenControls* c = over(g.object());
  return c && c->hidden();
}

}  // namespace engine
