// The rules of an archery level: counts the targets knocked loose, shows the
// quiver and the score on the HUD, and ends the level: the win page once
// `targetsToWin` targets are down, the lose page once every bow is empty and
// its last arrows have had time to land. Also the level's pause and
// how-to-play pages, and a perspective camera kept wide enough for the range
// on narrow (portrait) screens.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/platform/focus_pause.h"

class Target;

class ArcheryRange : public engine::Component, public engine::PausesOnFocusLoss {
public:
  static ArcheryRange* instance;

  std::vector<engine::Handle<engine::Object>> bows;
  int targetsToWin = 8;
  engine::Handle<engine::Object> scoreText;
  engine::Handle<engine::Object> quiverText;
  engine::Handle<engine::Object> winPage;
  engine::Handle<engine::Object> losePage;
  // The lose page's message, told how far the player got (optional).
  engine::Handle<engine::Object> loseMessage;
  engine::Handle<engine::Object> pausePage;
  engine::Handle<engine::Object> howToPage;
  // Seconds of game time from the deciding hit to the win page.
  float winDelay = 1.0f;
  // Seconds of game time from the last shot of an empty quiver to the lose page.
  float lastArrowGrace = 3.0f;
  // The camera, and the half width of the range (at z = 0) that it must always show.
  engine::Handle<engine::Object> rangeCamera;
  float rangeHalfWidth = 0;

  int Score() const { return score_; }
  bool Won() const { return won_; }
  bool Lost() const { return lost_; }
  // Arrows left for the bow in use (0 when it is empty).
  int Quiver() const;
  // Whether every bow is empty and has nothing on its string.
  bool AllBowsEmpty() const;

  void Pause();
  // Losing the window's focus opens the pause page, when there is one.
  bool pauseForFocusLoss() override;
  void Resume();
  void HowTo();
  void CloseHowTo();

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;

  template <class T> static void describe(T& t) {
    t.field("bows", &ArcheryRange::bows)
        .field("targetsToWin", &ArcheryRange::targetsToWin)
        .field("scoreText", &ArcheryRange::scoreText)
        .field("quiverText", &ArcheryRange::quiverText)
        .field("winPage", &ArcheryRange::winPage)
        .field("losePage", &ArcheryRange::losePage)
        .field("loseMessage", &ArcheryRange::loseMessage)
        .field("pausePage", &ArcheryRange::pausePage)
        .field("howToPage", &ArcheryRange::howToPage)
        .field("winDelay", &ArcheryRange::winDelay)
        .field("lastArrowGrace", &ArcheryRange::lastArrowGrace)
        .field("rangeCamera", &ArcheryRange::rangeCamera)
        .field("rangeHalfWidth", &ArcheryRange::rangeHalfWidth)
        .op("Pause", &ArcheryRange::Pause)
        .op("Resume", &ArcheryRange::Resume)
        .op("HowTo", &ArcheryRange::HowTo)
        .op("CloseHowTo", &ArcheryRange::CloseHowTo);
  }

private:
  void CountHits();
  void ShowText(const engine::Handle<engine::Object>& where, const std::string& s);
  void FitCamera();
  void End(const engine::Handle<engine::Object>& page, bool win);
  engine::Routine EndAfter(float seconds, bool win);

  struct Watched {
    engine::Handle<Target> target;
    bool counted = false;
  };
  std::vector<Watched> targets_;
  size_t poolSeen_ = 0;
  int score_ = 0;
  int shownScore_ = -1, shownQuiver_ = -1;
  bool won_ = false, lost_ = false, ending_ = false;
  float emptyFor_ = 0;
  float baseCameraZ_ = 0;
  float fittedAspect_ = 0;
};
