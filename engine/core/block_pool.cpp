/*
 * Hands out memory in 64-byte steps, first from a free list for each size class, then by advancing
 * through the newest mapped chunk; sizes above kLargest go to the heap. Blocks carry no header, so
 * the size given back must be the size taken: it alone picks the list or the heap. One mutex
 * guards the lists, the chunk pointers and the live count. Chunks return to the system only when
 * the pool is destroyed.
 */
#include "engine/core/block_pool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "engine/core/poison.h"


namespace engine {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Rounds up to whole lines and counts from zero: 1 to 64 bytes give class 0, 65 gives (65 + 63) /
// 64 - 1 = 1, and 2048 gives 31, the last list. Size 0 counts as 1, which keeps the subtraction
// from wrapping.
std::size_t classOf(std::size_t size) { return (std::max<std::size_t>(size, 1) + BlockPool::kLine - 1) / BlockPool::kLine - 1; }

std::size_t pageSize() {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

}  // namespace

// At least kLargest and whole pages, so a new chunk has room for the block that take() maps it
// for.
BlockPool::BlockPool(std::size_t chunkBytes)
    : chunkBytes_((std::max(chunkBytes, kLargest) + pageSize() - 1) / pageSize() * pageSize()) {}

BlockPool::~BlockPool() {
  for (void* c : chunks_) {
    unpoisonBlock(c, chunkBytes_);
    munmap(c, chunkBytes_);
  }
}

void BlockPool::newChunk() {
  // A chunk of a huge page's size is placed on a huge page's boundary, so
  // the system can back it with one; smaller ones (tests) need only pages.
  const std::size_t page = pageSize();
  const std::size_t bytes = chunkBytes_;
  const std::size_t align = bytes >= kHugePage ? kHugePage : page;
  // mmap promises page alignment only, so the request grows by align - page. For 2 MiB with 4 KiB
  // pages that is 4 MiB less 4 KiB, which must contain an aligned 2 MiB; the ends around it are
  // unmapped below.
  const std::size_t span = bytes + align - page;
  void* got = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (got == MAP_FAILED) throw std::bad_alloc();
  auto start = reinterpret_cast<std::uintptr_t>(got);
  const std::uintptr_t aligned = (start + align - 1) / align * align;
  if (aligned > start) munmap(got, aligned - start);
  const std::uintptr_t tail = aligned + bytes;
  if (tail < start + span) munmap(reinterpret_cast<void*>(tail), start + span - tail);
  char* chunk = reinterpret_cast<char*>(aligned);
#if defined(MADV_HUGEPAGE)
  if (align == kHugePage) madvise(chunk, bytes, MADV_HUGEPAGE);  // a hint: no matter if refused
#endif
  // If the list cannot grow, nothing would own the chunk, so it is unmapped before the exception
  // goes on.
  try {
    chunks_.push_back(chunk);
  } catch (...) {
    munmap(chunk, bytes);
    throw;
  }
  poisonBlock(chunk, bytes);
  next_ = chunk;
  end_ = chunk + bytes;
}

void* BlockPool::take(std::size_t size) {
  if (size > kLargest) {
    void* p = ::operator new(size, std::align_val_t(kLine));
    std::lock_guard<std::mutex> g(lock_);
    ++live_;
    return p;
  }
  const std::size_t c = classOf(size);
  const std::size_t bytes = (c + 1) * kLine;
  std::lock_guard<std::mutex> g(lock_);
  void* p;
  if (FreeBlock* f = free_[c]) {
    // The link lies inside the poisoned block, so those bytes are opened before `next` is read.
    unpoisonBlock(f, sizeof(FreeBlock));
    free_[c] = f->next;
    p = f;
  } else {
    if (static_cast<std::size_t>(end_ - next_) < bytes) newChunk();
    p = next_;
    next_ += bytes;
  }
  unpoisonBlock(p, bytes);
  ++live_;
  return p;
}

void BlockPool::give(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size > kLargest) {
    ::operator delete(block, size, std::align_val_t(kLine));
    std::lock_guard<std::mutex> g(lock_);
    --live_;
    return;
  }
  const std::size_t c = classOf(size);
  std::lock_guard<std::mutex> g(lock_);
  auto* f = static_cast<FreeBlock*>(block);
  // Written before the poisoning below, which covers the link too.
  f->next = free_[c];
  free_[c] = f;
  // A block given back reads as unusable until it is taken again, so a use
  // after its owner is gone is still caught under the address checker.
  poisonBlock(f, (c + 1) * kLine);
  --live_;
}

BlockPool::Stats BlockPool::stats() const {
  std::lock_guard<std::mutex> g(lock_);
  return {chunks_.size(), live_};
}

BlockPool& sceneMemory() {
  static BlockPool* pool = new BlockPool();
  return *pool;
}

#if defined(__SANITIZE_ADDRESS__)
void* takeSceneBlock(std::size_t size) { return ::operator new(size, std::align_val_t(BlockPool::kLine)); }
void giveSceneBlock(void* block, std::size_t size) noexcept {
  ::operator delete(block, size, std::align_val_t(BlockPool::kLine));
}
#else
void* takeSceneBlock(std::size_t size) { return sceneMemory().take(size); }
void giveSceneBlock(void* block, std::size_t size) noexcept { sceneMemory().give(block, size); }
#endif

}  // namespace engine
