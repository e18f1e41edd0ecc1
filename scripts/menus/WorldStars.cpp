#include "menus/WorldStars.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "engine/core/prefs.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "menus/MenuClick.h"
#include "progress/ProgressKeys.h"
#include "progress/SceneNames.h"

namespace {
engine::Registration<WorldStars> registration("WorldStars", [](auto& t) {
  t.field("stars", &WorldStars::stars)
      .field("starOn", &WorldStars::starOn)
      .field("starOff", &WorldStars::starOff)
      .field("totalText", &WorldStars::totalText)
      .op("WorldMap", &WorldStars::WorldMap)
      .op("MainMenu", &WorldStars::MainMenu);
});
}  // namespace

void WorldStars::onStart() { refresh(); }

void WorldStars::refresh() {
  total_ = 0;
  for (int level = 1; level <= starLevels; ++level) {
    // A store edited by hand may hold anything; a level shows three at most.
    const int best = std::clamp(prefs().getInt(ProgressKeys::levelStars(world, level)), 0, 3);
    total_ += best;
    for (int i = 0; i < 3; ++i) {
      const size_t at = static_cast<size_t>((level - 1) * 3 + i);
      if (at < stars.size() && stars[at]) stars[at]->setSprite(i < best ? starOn : starOff);
    }
  }
  if (totalText) totalText->text = std::to_string(total_) + " / " + std::to_string(starLevels * 3);
}

// One press leaves once: a second one while the next scene is on its way is
// not another load.
void WorldStars::WorldMap() {
  if (leaving) return;
  menus::playClick(*this);
  leaving = engine().loadScene(SceneNames::worldMap);
}

void WorldStars::MainMenu() {
  if (leaving) return;
  menus::playClick(*this);
  leaving = engine().loadScene(SceneNames::mainMenu);
}
