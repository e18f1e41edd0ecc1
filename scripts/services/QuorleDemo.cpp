/*
 * Connects button presses and finished levels to the engine's games service. The identifier
 * strings are static, so component instances and the static report functions share them; they are
 * copied from the engine's configuration wherever they are still empty, both on creation and
 * before a report. The service is looked up afresh for each call, and a missing one makes that
 * call do nothing with it. Signing in answers through a callback that opens the panel, while
 * signing out or closing hides it.
 */
#include "services/QuorleDemo.h"

#include <array>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/per_engine.h"
#include "engine/core/registry.h"
#include "engine/services/games.h"

std::string QuorleDemo::leaderboard;
std::string QuorleDemo::achievement1, QuorleDemo::achievement2, QuorleDemo::achievement3, QuorleDemo::achievement4,
    QuorleDemo::achievement5, QuorleDemo::achievement6, QuorleDemo::achievement7, QuorleDemo::achievement8,
    QuorleDemo::achievement9, QuorleDemo::achievement10, QuorleDemo::achievement11, QuorleDemo::achievement12;
std::string QuorleDemo::achievement = "Your unique achievement id";
std::string QuorleDemo::incremental = "Your unique achievement id";

namespace {

const engine::PerEngine kLeaderboardReset(QuorleDemo::leaderboard);

// Position is the pairing rule: entry i receives ids.achievements[i], and reportAchievement(n)
// sends entry n - 1. The list needs exactly achievementCount pointers, since a larger count would
// leave null entries for the loops to dereference.
const std::array<std::string*, engine::GamesIdentifiers::achievementCount> kIdentifiers = {
    &QuorleDemo::achievement1, &QuorleDemo::achievement2,  &QuorleDemo::achievement3,  &QuorleDemo::achievement4,
    &QuorleDemo::achievement5, &QuorleDemo::achievement6,  &QuorleDemo::achievement7,  &QuorleDemo::achievement8,
    &QuorleDemo::achievement9, &QuorleDemo::achievement10, &QuorleDemo::achievement11, &QuorleDemo::achievement12};

// The initializer runs during static initialization, which registers the clearing function without
// an explicit call. Clearing matters because readIdentifiers skips strings that already hold
// something.
const bool kIdentifiersReset = [] {
  engine::PerEngineStatics::add([] {
    for (auto* id : kIdentifiers) id->clear();
  });
  return true;
}();

engine::Registration<QuorleDemo> registration("QuorleDemo", [](auto& t) {
  t.field("incrementalCount", &QuorleDemo::incrementalCount)
      .field("panelleaderboard", &QuorleDemo::panelleaderboard)
      .op("LogInButton", &QuorleDemo::LogInButton)
      .op("LogOutButton", &QuorleDemo::LogOutButton)
      .op("ShowLeaderBoard", &QuorleDemo::ShowLeaderBoard)
      .op("ShowAchievements", &QuorleDemo::ShowAchievements)
      .op("cloessLeaderBoard", &QuorleDemo::cloessLeaderBoard);
});

engine::GamesService* service(engine::Engine& e) {
  auto* games = engine::Games::of(e);
  return games ? &games->service() : nullptr;
}

}  // namespace

// Repeated calls are harmless: a string that is already set keeps its value, and without a Games
// object nothing changes.
void QuorleDemo::readIdentifiers(engine::Engine& e) {
  auto* games = engine::Games::of(e);
  if (!games) return;
  const auto& ids = games->identifiers();
  if (leaderboard.empty()) leaderboard = ids.leaderboard;
  for (size_t i = 0; i < kIdentifiers.size(); ++i)
    if (kIdentifiers[i]->empty()) *kIdentifiers[i] = ids.achievements[i];
}

void QuorleDemo::onCreate() { readIdentifiers(engine()); }

void QuorleDemo::onStart() {
  if (auto* s = service(engine())) s->activate();
  if (panelleaderboard) panelleaderboard->setActive(false);
}

void QuorleDemo::LogInButton() {
  auto* s = service(engine());
  if (!s) return;
  // The answer comes later; the panel may be gone by then.
  engine::Handle<engine::Object> panel = panelleaderboard;
  // Captures the handle by value and not the component, so the callback uses no member of this
  // object.
  s->authenticate([panel](bool ok) {
    if (ok) {
      engine::Log::info("You've successfully logged in");
      if (panel) panel->setActive(true);
    } else {
      engine::Log::info("Login failed for some reason");
    }
  });
}

void QuorleDemo::LogOutButton() {
  if (auto* s = service(engine())) s->signOut();
  // Hidden even when there is no service to sign out of.
  if (panelleaderboard) panelleaderboard->setActive(false);
}

void QuorleDemo::ShowLeaderBoard() {
  if (auto* s = service(engine())) s->showLeaderboardUI(leaderboard);
}

void QuorleDemo::ShowAchievements() {
  if (auto* s = service(engine())) s->showAchievementsUI();
}

void QuorleDemo::cloessLeaderBoard() {
  if (panelleaderboard) panelleaderboard->setActive(false);
}

void QuorleDemo::reportAchievement(int number) {
  // Valid numbers start at 1 while the array starts at 0; this check keeps the index below inside
  // 0 to 11.
  if (number < 1 || number > static_cast<int>(kIdentifiers.size())) return;
  engine::Engine* e = engine::Engine::current();
  if (!e) return;
  // A static report does not depend on a component having run onCreate, so the identifiers are
  // filled here too.
  readIdentifiers(*e);
  auto* s = service(*e);
  if (!s || !s->isAuthenticated()) return;
  // Built now and copied into the callback, which may run after this function has returned.
  const std::string success = "You've unlocked achievement " + std::to_string(number);
  s->reportProgress(*kIdentifiers[number - 1], 100.0, [success](bool ok) {
    engine::Log::info(ok ? success : std::string("achievement unlocked failed"));
  });
}

// The argument is the achievement's place in the list, not the level: level 4 reports 2 and level
// 7 reports 4.
void QuorleDemo::Level_2DoneAchievement() { reportAchievement(1); }
void QuorleDemo::Level_4DoneAchievement() { reportAchievement(2); }
void QuorleDemo::Level_6DoneAchievement() { reportAchievement(3); }
void QuorleDemo::Level_7DoneAchievement() { reportAchievement(4); }
void QuorleDemo::Level_8DoneAchievement() { reportAchievement(5); }
void QuorleDemo::Level_DervoDoneAchievement() { reportAchievement(6); }
void QuorleDemo::Level_GhorpadDoneAchievement() { reportAchievement(7); }
void QuorleDemo::Level_PelmarDoneAchievement() { reportAchievement(8); }
void QuorleDemo::Level_Mwlevel7Achievement() { reportAchievement(9); }
void QuorleDemo::Level_Mwlevel14Achievement() { reportAchievement(10); }
void QuorleDemo::Level_Mwlevel21Achievement() { reportAchievement(11); }
void QuorleDemo::Level_MwlevelendAchievement() { reportAchievement(12); }
