/*
 * Sets up one level's button from the stored progress and the build list. All of it is worked out
 * once at start, so progress stored later does not show on a button that has already started.
 */
#include "menus/LevelButton.h"

#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "progress/ProgressKeys.h"

namespace {
engine::Registration<LevelButton> registration("LevelButton", [](auto& t) {
  t.field("world", &LevelButton::world)
      .field("level", &LevelButton::level)
      .field("lockMarker", &LevelButton::lockMarker)
      .field("soonMarker", &LevelButton::soonMarker)
      .field("star1", &LevelButton::star1)
      .field("star2", &LevelButton::star2)
      .field("star3", &LevelButton::star3)
      .field("starOn", &LevelButton::starOn)
      .field("starOff", &LevelButton::starOff);
});
}  // namespace

void LevelButton::onStart() {
  // A stored value of 1 means open, despite the key's name; the first level needs no entry.
  open_ = level == 1 || prefs().getInt(ProgressKeys::levelLock(world, level)) == 1;
  built_ = engine().buildIndexOf(ProgressKeys::levelScene(world, level)) >= 0;
  if (auto* b = getComponent<engine::Button>()) b->setInteractable(open_ && built_);
  if (lockMarker) lockMarker->setActive(!open_);
  // Needs an open level, so the lock and the soon marker are never both shown.
  if (soonMarker) soonMarker->setActive(open_ && !built_);
  // With 2 stars stored, the first two images are lit and the third is not.
  int stars = prefs().getInt(ProgressKeys::levelStars(world, level));
  engine::Handle<engine::Image>* images[] = {&star1, &star2, &star3};
  for (int i = 0; i < 3; ++i)
    if (*images[i]) (*images[i])->setSprite(i < stars ? starOn : starOff);
}
