// Where scene objects and components live.
//
// Every frame reads each moving object and its components in turn. Made one
// by one on the heap, a scene of thousands of them lies scattered over
// thousands of small pages, and past a few thousand objects a frame waits
// more on finding where each page is than on reading it. So they are carved,
// in the order they are made, out of large chunks that the system is asked
// to back with huge pages; a block given back is reused by the next of its
// size. Every block starts on a cache line, so what a frame reads of a
// component or an object never straddles two.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace engine {

class BlockPool {
public:
  static constexpr std::size_t kLine = 64;      // block sizes go in steps of a cache line
  static constexpr std::size_t kLargest = 2048;  // larger blocks come from the heap each time

  explicit BlockPool(std::size_t chunkBytes = std::size_t{2} << 20);
  ~BlockPool();
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // At least `size` bytes, starting on a cache line.
  void* take(std::size_t size);
  // Gives back a block taken with the same size.
  void give(void* block, std::size_t size) noexcept;

  struct Stats {
    std::size_t chunks = 0;      // chunks asked of the system
    std::size_t liveBlocks = 0;  // taken and not given back, the heap's large ones too
  };
  Stats stats() const;

private:
  static constexpr std::size_t kClasses = kLargest / kLine;
  struct FreeBlock {
    FreeBlock* next;
  };
  void newChunk();

  const std::size_t chunkBytes_;
  mutable std::mutex lock_;
  FreeBlock* free_[kClasses] = {};
  char* next_ = nullptr;  // the unused rest of the newest chunk
  char* end_ = nullptr;
  std::vector<void*> chunks_;
  std::size_t live_ = 0;
};

// The pool objects and components are made from. It is never destroyed, so
// that whatever is still alive when the program ends can be given back.
BlockPool& sceneMemory();

// A block for one of the scene's own things (objects, components, routines'
// entries and state), on a cache line, from sceneMemory(). Under the address
// checker each is a heap block of its own instead, so that it checks them one
// by one and finds any left undeleted.
void* takeSceneBlock(std::size_t size);
void giveSceneBlock(void* block, std::size_t size) noexcept;

}  // namespace engine
