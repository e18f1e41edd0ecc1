// What every fuzz target here shares: the bytes as text, and a log that does
// not grow over millions of inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"

namespace fuzzing {

inline std::string_view asText(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Silences the echo once; messages about bad input are the expected outcome.
inline void quietLog() {
  engine::Log::setEcho(false);
  engine::Log::clear();
}

}  // namespace fuzzing
