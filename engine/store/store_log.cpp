/*
 * Writes store messages to stderr, flushing after each one.
 */
#include "engine/store/store_log.h"

#include <cstdio>

namespace engine {

void storeLog(const std::string& message) {
  std::fprintf(stderr, "prefs: %s\n", message.c_str());
  std::fflush(stderr);
}

}  // namespace engine
