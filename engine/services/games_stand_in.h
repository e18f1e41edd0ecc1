// The games service's stand-in that runs here. It keeps local profiles in the
// preference store: signing in is a choice of profile on a small in-game
// page, the signed-in profile stays signed in from one run to the next, and
// every achievement reported complete is remembered for that profile with
// the time it was unlocked. The achievements page lists all twelve by name,
// unlocked or not; the leaderboard page names the board (the game submits no
// scores). Answers come on the next frame, as a real service's would come later.
//
// Behaviour comes from content/config.json:
//   "games": {"leaderboard": "...", "achievement1": "...", ... "achievement12": "...",
//             "standIn": {"profiles": ["Player 1", "Player 2"], "leaderboardName": "...",
//                         "names": ["twelve names, in the order of the identifiers"]}}
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/games.h"

namespace engine {

class Object;

struct GamesStandInBehaviour {
  std::vector<std::string> profiles{"Player"};
  std::string leaderboardName = "Leaderboard";
  std::vector<std::string> names;  // shown on the achievements page; missing ones show "Achievement N"

  // Reads the "standIn" object; unknown or mistyped entries are reported and
  // keep their defaults.
  static GamesStandInBehaviour fromJson(const nlohmann::json& j, std::vector<std::string>& problems);
};

enum class GamesPage { None, SignIn, Achievements, Leaderboard };

class GamesStandIn final : public GamesService {
public:
  GamesStandIn(Engine& engine, GamesIdentifiers ids, GamesStandInBehaviour behaviour);
  ~GamesStandIn() override;

  // ---- GamesService
  void activate() override;
  bool isActive() const override;
  void authenticate(std::function<void(bool)> done) override;
  bool isAuthenticated() const override;
  void reportProgress(const std::string& achievementId, double percent, std::function<void(bool)> done) override;
  void showAchievementsUI() override;
  void showLeaderboardUI(const std::string& leaderboardId) override;
  void signOut() override;

  // Delivers the answers due and keeps the page in step with the store.
  void step();

  // ---- what the pages show, and what tests and tools can see and do
  const GamesStandInBehaviour& behaviour() const;
  // The signed-in profile, empty while signed out.
  std::string profile() const;
  // When the profile unlocked the achievement ("2026-12-24 23:40"), empty if it has not.
  std::string unlockedAt(const std::string& profile, const std::string& achievementId) const;
  // Every report made, whatever its answer.
  int reports() const;
  GamesPage page() const;
  Object* pageObject() const;
  // Every text on the page, top to bottom.
  std::vector<std::string> pageTexts() const;
  // On the sign-in page: signs in as profile `index`; false when there is no such choice.
  bool chooseProfile(size_t index);
  // Closes the page as the player would (on the sign-in page: "Not now").
  bool closePage();
  // Where "now" comes from, for the unlock times.
  void setClock(std::function<std::time_t()> clock);

  struct Impl;

private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace engine
