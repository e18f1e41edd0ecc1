// The games service's buttons and achievement reports: sign in and out, the
// service's achievements and leaderboard pages, and one static report per
// achievement. A report made while the player is signed out is lost.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Engine;
}

class QuorleDemo : public engine::Component {
public:
  int32_t incrementalCount = 5;
  // The panel with the leaderboard and achievement buttons, shown once signed in.
  engine::Handle<engine::Object> panelleaderboard;

  // The service's identifiers (configuration: content/config.json "games").
  static std::string leaderboard;
  static std::string achievement1, achievement2, achievement3, achievement4, achievement5, achievement6, achievement7,
      achievement8, achievement9, achievement10, achievement11, achievement12;
  static std::string achievement, incremental;

  void onCreate() override;
  void onStart() override;

  void LogInButton();
  void LogOutButton();
  void ShowLeaderBoard();
  void ShowAchievements();
  void cloessLeaderBoard();

  static void Level_2DoneAchievement();
  static void Level_4DoneAchievement();
  static void Level_6DoneAchievement();
  static void Level_7DoneAchievement();
  static void Level_8DoneAchievement();
  static void Level_DervoDoneAchievement();
  static void Level_GhorpadDoneAchievement();
  static void Level_PelmarDoneAchievement();
  static void Level_Mwlevel7Achievement();
  static void Level_Mwlevel14Achievement();
  static void Level_Mwlevel21Achievement();
  static void Level_MwlevelendAchievement();

  // Reports achievement `number` (1 to 12) complete through the running
  // engine's games service, when the player is signed in.
  static void reportAchievement(int number);
  // Fills the identifiers from the configuration where they are still empty.
  static void readIdentifiers(engine::Engine& e);
};
