// The games service the game reports achievements to, as an interface: the
// local player signs in (or not), achievements are reported with a success
// or failure answer, and the service shows its own achievements and
// leaderboard pages. The `Games` subsystem hands out whichever implementation
// is installed: the desktop stand-in (games_stand_in.h) unless a real service
// has been put in.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class GamesService {
public:
  virtual ~GamesService() = default;
  // Makes this service the game's social platform; the other calls expect it.
  virtual void activate() = 0;
  virtual bool isActive() const = 0;
  // Asks the local player to sign in. `done` is told once, on a later frame,
  // whether the player is signed in.
  virtual void authenticate(std::function<void(bool)> done) = 0;
  virtual bool isAuthenticated() const = 0;
  // Reports progress (in percent; 100 unlocks) on an achievement. `done` is
  // told once, on a later frame, whether the service took the report.
  virtual void reportProgress(const std::string& achievementId, double percent, std::function<void(bool)> done) = 0;
  virtual void showAchievementsUI() = 0;
  virtual void showLeaderboardUI(const std::string& leaderboardId) = 0;
  virtual void signOut() = 0;
};

// The identifiers the games service issued for this game (configuration:
// content/config.json "games"): one leaderboard and twelve achievements.
struct GamesIdentifiers {
  static constexpr int achievementCount = 12;
  std::string leaderboard;
  std::array<std::string, achievementCount> achievements;  // [0] is "achievement1"
};
GamesIdentifiers readGamesIdentifiers(const nlohmann::json& config);
// What is missing or mistyped in the "games" section.
std::vector<std::string> gamesConfigProblems(const nlohmann::json& config);

class GamesStandIn;

// The engine's games service.
class Games : public Subsystem {
public:
  explicit Games(Engine& e);
  ~Games() override;

  static Games* of(Engine& e) { return e.subsystem<Games>(); }

  GamesService& service();
  const GamesIdentifiers& identifiers() const { return ids_; }
  // Puts a real service in place of the stand-in (null: back to the stand-in).
  void setService(std::unique_ptr<GamesService> s) { service_ = std::move(s); }
  GamesStandIn& standIn() { return *standIn_; }

  void afterUpdate() override;

private:
  GamesIdentifiers ids_;
  std::unique_ptr<GamesStandIn> standIn_;
  std::unique_ptr<GamesService> service_;
};

}  // namespace engine
