/*
 * Keeps one process-wide list of log lines behind a function-local static, made on first use so
 * that logging works even during static initialisation. Every write stores its line first and only
 * then decides whether to echo it.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

constexpr size_t kMaxLines = 4096;

struct LogState {
  std::vector<Log::Line> lines;
  // Merely setting the variable, even to nothing, starts with echo off; setEcho() can still turn
  // it on.
  bool echo = std::getenv("GAME_LOG_QUIET") == nullptr;
  LogLevel echoLevel = LogLevel::Info;
};

LogState& state() {
  static LogState s;
  return s;
}

}  // namespace

void Log::write(LogLevel level, std::string_view text) {
  auto& s = state();
  // Dropping 2048 at once spares shifting the vector on each write.
  if (s.lines.size() >= kMaxLines) s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxLines / 2);
  s.lines.push_back({level, std::string(text)});
  if (s.echo && level >= s.echoLevel) {
    const char* tag = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    // The precision bounds the print, since a string_view need not end in a null.
    std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
  }
}

const std::vector<Log::Line>& Log::lines() { return state().lines; }

bool Log::contains(std::string_view fragment) {
  for (const auto& l : state().lines)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

void Log::clear() { state().lines.clear(); }
void Log::setEcho(bool echo) { state().echo = echo; }
void Log::setEchoLevel(LogLevel level) { state().echoLevel = level; }

}  // namespace engine
