// Pools that keep blocks for reuse mark the ones they hold as unusable while
// the address checker runs, so that a use after a block was given back is
// still caught; in other builds these do nothing.
#pragma once

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace engine {

inline void poisonBlock([[maybe_unused]] const void* block, [[maybe_unused]] std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
  __asan_poison_memory_region(block, size);
#endif
}

inline void unpoisonBlock([[maybe_unused]] const void* block, [[maybe_unused]] std::size_t size) {
#if defined(__SANITIZE_ADDRESS__)
  __asan_unpoison_memory_region(block, size);
#endif
}

}  // namespace engine
