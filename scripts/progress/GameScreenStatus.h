// The names of the first scene in which a menu started and of the current
// screen; both empty until first set, and kept for the whole run.
#pragma once

#include <optional>
#include <string>

class GameScreenStatus {
public:
  static const std::optional<std::string>& currentScreen() { return current_; }
  static void setCurrentScreen(std::optional<std::string> name) { current_ = std::move(name); }
  static const std::optional<std::string>& previousScreen() { return previous_; }
  static void setPreviousScreen(std::optional<std::string> name) { previous_ = std::move(name); }

private:
  friend struct GameScreenStatusReset;
  static inline std::optional<std::string> current_;
  static inline std::optional<std::string> previous_;
};
