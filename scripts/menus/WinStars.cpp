#include "menus/WinStars.h"

#include <string>

#include "engine/core/registry.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "flow/Goal.h"
#include "flow/GoalProgress.h"

namespace {
engine::Registration<WinStars> registration("WinStars", [](auto& t) {
  t.field("star1", &WinStars::star1)
      .field("star2", &WinStars::star2)
      .field("star3", &WinStars::star3)
      .field("starOn", &WinStars::starOn)
      .field("starOff", &WinStars::starOff)
      .field("timeText", &WinStars::timeText)
      .field("messageText", &WinStars::messageText);
});

const char* messageFor(int stars) {
  switch (stars) {
    case 3: return "Perfect run!";
    case 2: return "Great run! Under 65 s earns the third star.";
    case 1: return "Made it! Faster runs earn more stars.";
    default: return "Too slow for a star - under 85 s earns one.";
  }
}
}  // namespace

void WinStars::onEnable() { refresh(); }

void WinStars::refresh() {
  // The page is also switched on while its scene is being set up, before the
  // goal has run; only a finished run is summed up.
  // The kid levels' pages sum up their run the same way.
  float elapsed = 0;
  if (Goal* goal = Goal::instance.get(); goal && goal->levelComplete()) {
    elapsed = goal->elapsed();
  } else if (GoalKid* kid = GoalKid::instance.get(); kid && kid->levelComplete()) {
    elapsed = kid->elapsed();
  } else {
    return;
  }
  shown_ = GoalProgress::starsFor(elapsed);
  engine::Handle<engine::Image>* stars[] = {&star1, &star2, &star3};
  for (int i = 0; i < 3; ++i)
    if (*stars[i]) (*stars[i])->setSprite(i < shown_ ? starOn : starOff);
  if (timeText) timeText->text = "Time " + GoalProgress::timerText(elapsed);
  if (messageText) messageText->text = messageFor(shown_);
}
