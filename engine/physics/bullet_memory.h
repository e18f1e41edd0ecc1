// Where Bullet's memory comes from (internal to the physics module): Bullet
// asks for small blocks whenever a body enters its world, a pair is found or
// a compound meets something, and frees them as they end. A pooled arrow
// does all of that on every shot, so its blocks are kept in free lists by
// size and handed back to Bullet instead of going to the heap each time.
//
// Bullet takes one allocator for the whole process and its shapes outlive
// any one world (a collider keeps its shape while switched off), so the
// pool is the process's, installed before the first Bullet object is made
// and never taken away.
#pragma once

#include <cstddef>

namespace engine::bullet_memory {

// Hands Bullet's allocations to the pool; safe to call again.
void install();

struct Stats {
  long long blocksHandedOut = 0;  // Bullet's requests, from the free lists or not
  long long heapCalls = 0;        // what the pool asked of the heap for them (chunks and large blocks)
  long long liveBlocks = 0;       // handed out and not yet given back
};
Stats stats();

}  // namespace engine::bullet_memory
