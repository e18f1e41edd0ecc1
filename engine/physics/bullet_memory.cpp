// Bullet's blocks by size class: 16-byte steps up to 1 KB (bodies' broadphase
// nodes, pair caches, contact algorithms), then powers of two up to 256 KB
// (Bullet's growing arrays); anything larger, or aligned beyond 16 bytes,
// goes to the heap and back. Each block has a 16-byte header in front of it
// that names its class and, while the block is free, links it to the next.
// Chunks are never given back: they stay reachable from `gChunks`, so what
// Bullet holds at exit is not taken for a leak, and `liveBlocks` tells a
// test whether Bullet's objects were all deleted.
#include "engine/physics/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include "engine/core/poison.h"

namespace engine::bullet_memory {

namespace {

constexpr size_t kHeader = 16;
constexpr size_t kStep = 16;
constexpr size_t kSmallMax = 1024;
constexpr int kSmallClasses = static_cast<int>(kSmallMax / kStep);  // 16, 32, ... 1024
constexpr int kLargeClasses = 8;                                    // 2 KB ... 256 KB
constexpr int kClasses = kSmallClasses + kLargeClasses;
constexpr size_t kChunk = 64 * 1024;
constexpr uint32_t kDirect = 0xffffffffu;

struct alignas(16) Header {
  uint32_t sizeClass;
  uint32_t offset;  // a direct block: how far its header sits past what the heap gave
  Header* next;     // while free: the next free block of its class
};
static_assert(sizeof(Header) == kHeader);

struct Chunk {
  Chunk* next;
};

std::mutex gLock;
Header* gFree[kClasses] = {};
Chunk* gChunks = nullptr;
Stats gStats;

size_t classSize(int c) {
  return c < kSmallClasses ? (static_cast<size_t>(c) + 1) * kStep : kSmallMax << (c - kSmallClasses + 1);
}

int classOf(size_t n) {
  if (n <= kSmallMax) return static_cast<int>((n + kStep - 1) / kStep) - 1;
  size_t s = kSmallMax * 2;
  for (int c = kSmallClasses; c < kClasses; ++c, s <<= 1)
    if (n <= s) return c;
  return -1;
}

void* body(Header* h) { return reinterpret_cast<char*>(h) + kHeader; }
Header* headerOf(void* p) { return reinterpret_cast<Header*>(static_cast<char*>(p) - kHeader); }

// Carves a new chunk into free blocks of class `c` (called under the lock).
void refill(int c) {
  size_t block = kHeader + classSize(c);
  size_t count = block * 2 <= kChunk ? (kChunk - kHeader) / block : 1;
  char* mem = static_cast<char*>(::operator new(kHeader + block * count));
  ++gStats.heapCalls;
  auto* chunk = reinterpret_cast<Chunk*>(mem);
  chunk->next = gChunks;
  gChunks = chunk;
  for (size_t i = 0; i < count; ++i) {
    auto* h = reinterpret_cast<Header*>(mem + kHeader + i * block);
    h->sizeClass = static_cast<uint32_t>(c);
    h->offset = 0;
    h->next = gFree[c];
    gFree[c] = h;
    poisonBlock(body(h), classSize(c));
  }
}

void* allocate(size_t n, int alignment) {
  if (n == 0) n = 1;
  int c = alignment <= 16 ? classOf(n) : -1;
  std::lock_guard<std::mutex> lock(gLock);
  ++gStats.blocksHandedOut;
  ++gStats.liveBlocks;
  if (c < 0) {
    // The plain operator new where it is aligned enough, so that a program
    // counting its heap calls sees these too.
    size_t align = alignment > 16 ? static_cast<size_t>(alignment) : 16;
    char* mem = static_cast<char*>(align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__
                                       ? ::operator new(n + align)
                                       : ::operator new(n + align, std::align_val_t(align)));
    ++gStats.heapCalls;
    auto* h = reinterpret_cast<Header*>(mem + align - kHeader);
    h->sizeClass = kDirect;
    h->offset = static_cast<uint32_t>(align - kHeader);
    h->next = nullptr;
    poisonBlock(h, kHeader);
    return body(h);
  }
  if (!gFree[c]) refill(c);
  Header* h = gFree[c];
  gFree[c] = h->next;
  h->next = nullptr;
  unpoisonBlock(body(h), classSize(c));
  // Under the address sanitizer a block's header is out of bounds while the
  // block is Bullet's, so a write past the block before it is caught.
  poisonBlock(h, kHeader);
  return body(h);
}

void release(void* p) {
  if (!p) return;
  Header* h = headerOf(p);
  std::lock_guard<std::mutex> lock(gLock);
  unpoisonBlock(h, kHeader);
  --gStats.liveBlocks;
  if (h->sizeClass == kDirect) {
    size_t align = h->offset + kHeader;
    void* mem = reinterpret_cast<char*>(h) - h->offset;
    if (align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) ::operator delete(mem);
    else ::operator delete(mem, std::align_val_t(align));
    return;
  }
  int c = static_cast<int>(h->sizeClass);
  poisonBlock(p, classSize(c));
  h->next = gFree[c];
  gFree[c] = h;
}

std::once_flag gInstalled;

}  // namespace

void install() {
  std::call_once(gInstalled, [] { btAlignedAllocSetCustomAligned(allocate, release); });
}

Stats stats() {
  std::lock_guard<std::mutex> lock(gLock);
  return gStats;
}

}  // namespace engine::bullet_memory
