// The engine's diagnostic log: plain text lines, kept in memory so tests can
// read them, and echoed to standard error unless silenced.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
  static void info(std::string_view text) { write(LogLevel::Info, text); }
  static void warning(std::string_view text) { write(LogLevel::Warning, text); }
  static void error(std::string_view text) { write(LogLevel::Error, text); }
  static void write(LogLevel level, std::string_view text);

  struct Line {
    LogLevel level;
    std::string text;
  };
  // The most recent lines (a bounded window), oldest first.
  static const std::vector<Line>& lines();
  static bool contains(std::string_view fragment);
  static void clear();
  static void setEcho(bool echo);
  // Lines below `level` are kept but not echoed (the console shows Info and up by default).
  static void setEchoLevel(LogLevel level);
};

}  // namespace engine
