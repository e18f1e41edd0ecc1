// The timed-wait queue's order and the pool that objects and components are
// made from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <set>

#include "engine/core/block_pool.h"
#include "engine/core/time_queue.h"
#include "support/core_fixture.h"

using namespace engine;

namespace {

// ---- the time queue -----------------------------------------------------------

// Against a plain model: everything held, taken soonest first and, among
// equal times, first filed first. Waits filed in and out of order, put back,
// dropped, with many equal times, as a frame of routines does.
TEST(TimeQueue, TakesSoonestFirstAndEqualTimesInTheOrderFiled) {
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TimeQueue<int> q;
    std::vector<std::pair<std::pair<double, uint64_t>, int>> model;  // (time, order), id
    uint64_t filed = 0;
    int nextId = 0;
    double now = 0;
    for (int step = 0; step < 400; ++step) {
      const int what = static_cast<int>(rng() % 10);
      if (what < 5) {
        // A few distinct delays, so that many waits end at the same moment.
        const double target = now + static_cast<double>(rng() % 4) * 0.25;
        q.push(target, nextId);
        model.push_back({{target, filed++}, nextId++});
      } else if (what < 8 && !model.empty()) {
        auto soonest = std::min_element(model.begin(), model.end());
        ASSERT_FALSE(q.empty());
        auto got = q.pop();
        EXPECT_EQ(got.value, soonest->second);
        EXPECT_EQ(got.target, soonest->first.first);
        auto item = *soonest;
        model.erase(soonest);
        if (rng() % 3 == 0) {  // not due after all: back in its place
          q.putBack(got);
          model.push_back(item);
        }
      } else if (what == 8) {
        const int mod = 2 + static_cast<int>(rng() % 5);
        q.removeIf([&](int id) { return id % mod == 0; });
        model.erase(std::remove_if(model.begin(), model.end(), [&](auto& m) { return m.second % mod == 0; }),
                    model.end());
      } else {
        now += 0.25;
      }
      ASSERT_EQ(q.size(), model.size());
    }
    std::sort(model.begin(), model.end());
    for (auto& m : model) {
      ASSERT_FALSE(q.empty());
      EXPECT_EQ(q.pop().value, m.second);
    }
    EXPECT_TRUE(q.empty());
  }
}

TEST(TimeQueue, AWaitForNoNumberIsForeverAndHoldsUpNoOther) {
  TimeQueue<int> q;
  q.push(std::numeric_limits<double>::quiet_NaN(), 0);
  q.push(1.0, 1);
  q.push(0.5, 2);
  q.push(std::numeric_limits<double>::infinity(), 3);
  q.push(2.0, 4);
  std::vector<int> order;
  while (!q.empty() && q.front().target <= 1e300) order.push_back(q.pop().value);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 4}));
  EXPECT_EQ(q.size(), 2u);
  EXPECT_TRUE(std::isinf(q.front().target));
}

// ---- routines waiting for the same moment --------------------------------------

class Queued : public Component {
public:
  static inline std::vector<int>* log = nullptr;
  Routine after(float seconds, int id) {
    co_await wait(seconds);
    log->push_back(id);
  }
};
static Registration<Queued> reg("CoreQueued", [](auto&) {});

TEST(Routines, ThoseDueAtTheSameMomentResumeInTheOrderTheyBeganWaiting) {
  std::vector<int> log;
  Queued::log = &log;
  Engine e(testing_support::coreOptions());
  std::vector<Queued*> qs;
  for (int i = 0; i < 12; ++i) qs.push_back(&e.createObject("q" + std::to_string(i)).addComponent<Queued>());
  // Started in one frame: late, early and equal waits mixed, so some are
  // filed before waits already held.
  const float waits[] = {1.0f, 0.5f, 1.0f, 0.25f, 1.0f, 0.5f, 1.0f, 0.25f, 1.0f, 0.5f, 1.0f, 0.25f};
  for (int i = 0; i < 12; ++i) qs[i]->startRoutine(qs[i]->after(waits[i], i));
  e.runFrames(90);
  EXPECT_EQ(log, (std::vector<int>{3, 7, 11, 1, 5, 9, 0, 2, 4, 6, 8, 10}));
  Queued::log = nullptr;
}

// ---- the pool -----------------------------------------------------------------

TEST(BlockPool, BlocksStartOnACacheLineAndNeverOverlap) {
  BlockPool pool(16 * 1024);  // small chunks, so that many are used
  std::mt19937 rng(3);
  std::map<uintptr_t, std::pair<size_t, unsigned char>> held;  // start -> size, fill
  auto check = [&](uintptr_t at) {
    auto [size, fill] = held[at];
    const auto* p = reinterpret_cast<const unsigned char*>(at);
    for (size_t i = 0; i < size; ++i)
      if (p[i] != fill) return false;
    return true;
  };
  for (int i = 0; i < 3000; ++i) {
    if (held.empty() || rng() % 3) {
      const size_t size = 1 + rng() % (BlockPool::kLargest + 600);  // some from the heap
      void* b = pool.take(size);
      const auto at = reinterpret_cast<uintptr_t>(b);
      ASSERT_EQ(at % BlockPool::kLine, 0u) << size;
      auto next = held.lower_bound(at);
      if (next != held.end()) {
        ASSERT_LE(at + size, next->first) << "overlaps the next block";
      }
      if (next != held.begin()) {
        auto prev = std::prev(next);
        ASSERT_LE(prev->first + prev->second.first, at) << "overlaps the one before";
      }
      const auto fill = static_cast<unsigned char>(rng());
      std::memset(b, fill, size);
      held[at] = {size, fill};
    } else {
      auto it = held.begin();
      std::advance(it, rng() % held.size());
      ASSERT_TRUE(check(it->first)) << "a block was written over";
      pool.give(reinterpret_cast<void*>(it->first), it->second.first);
      held.erase(it);
    }
    ASSERT_EQ(pool.stats().liveBlocks, held.size());
  }
  for (auto& [at, h] : held) {
    EXPECT_TRUE(check(at));
    pool.give(reinterpret_cast<void*>(at), h.first);
  }
  EXPECT_EQ(pool.stats().liveBlocks, 0u);
  EXPECT_GT(pool.stats().chunks, 1u);
}

TEST(BlockPool, ABlockGivenBackIsTheNextOfItsSizeAndBlocksFollowInOrder) {
  BlockPool pool(64 * 1024);
  void* a = pool.take(100);
  void* b = pool.take(128);   // the same class as 100: two lines
  void* c = pool.take(1000);  // a class of its own
  EXPECT_EQ(static_cast<char*>(b), static_cast<char*>(a) + 128);  // made in order, side by side
  pool.give(a, 100);
  EXPECT_NE(pool.take(1000), a);  // another size does not take it
  EXPECT_EQ(pool.take(65), a);
  pool.give(b, 128);
  pool.give(c, 1000);
  EXPECT_EQ(pool.stats().chunks, 1u);
}

// Objects keep what a frame reads of them in one cache line; that holds
// only while each starts on a line.
TEST(BlockPool, ObjectsAndComponentsStartOnACacheLine) {
  Engine e(testing_support::coreOptions());
  for (int i = 0; i < 50; ++i) {
    auto& o = e.createObject("o" + std::to_string(i));
    auto& q = o.addComponent<Queued>();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&o) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&q) % 64, 0u);
    EXPECT_EQ(&o.transform().object(), &o);
    EXPECT_EQ(&q.transform(), &o.transform());
  }
}

}  // namespace
