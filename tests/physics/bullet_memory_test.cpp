// Bullet's blocks from the physics layer's pool: every block a world took is
// given back when the world and its components go (the heap checker cannot
// see Bullet's blocks any more, so this is where a Bullet object left
// undeleted shows), blocks given back are used again instead of the heap,
// and blocks of every size are Bullet's alone and aligned as asked.
#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/bullet_memory.h"
#include "engine/physics/physics3d.h"
#include "support/core_fixture.h"

using namespace engine;

namespace {

// A range in small: a floor, a hanging target and arrows shot at it, stuck,
// switched off and on again as the pool does with them.
struct LittleRange {
  std::unique_ptr<Engine> e = std::make_unique<Engine>(testing_support::coreOptions("physics_content"));
  Physics3D& physics = *e->subsystem<Physics3D>();
  std::vector<Object*> arrows;
  Object* target = nullptr;

  LittleRange() {
    Object& floor = e->createObject("Floor");
    floor.transform().setPosition({0, -1, 0});
    floor.addComponent<BoxCollider3D>().setSize({50, 1, 50});
    target = &e->createObject("Target");
    target->transform().setPosition({6, 2, 0});
    target->addComponent<Body3D>().setIsKinematic(true);
    target->addComponent<BoxCollider3D>().setSize({0.3f, 1.4f, 1.4f});
    for (int i = 0; i < 6; ++i) {
      Object& a = e->createObject("Arrow");
      a.addComponent<Body3D>().setUseGravity(false);
      auto& shaft = a.addComponent<CapsuleCollider3D>();
      shaft.setDirection(0);
      shaft.setRadius(0.05f);
      shaft.setHeight(0.9f);
      shaft.setCenter({0.55f, 0, 0});
      arrows.push_back(&a);
    }
  }

  // Every arrow looses at the target, level, and flies for a while; then
  // all are switched off, the target is hung up again and the arrows come
  // back. Rounds three apart start alike.
  void volley(int round) {
    for (size_t i = 0; i < arrows.size(); ++i) {
      Object& a = *arrows[i];
      a.setActive(true);
      a.transform().setRotation(Quat::identity());
      a.transform().setPosition({0, 1.6f + 0.15f * static_cast<float>(i), 0.1f * static_cast<float>(round % 3)});
      a.getComponent<Body3D>()->setVelocity({20, 0, 0});
    }
    for (int s = 0; s < 40; ++s) physics.fixedStep(0.02f);
    for (Object* a : arrows) a->setActive(false);
    auto* tb = target->getComponent<Body3D>();
    tb->setIsKinematic(true);
    target->transform().setPosition({6, 2, 0});
    physics.fixedStep(0.02f);
  }
};

TEST(BulletMemory, AWorldAndItsComponentsGiveBackEveryBlockTheyTook) {
  // One world first, so that what Bullet keeps for the whole process is made.
  {
    LittleRange warm;
    warm.volley(0);
  }
  long long live = bullet_memory::stats().liveBlocks;
  {
    LittleRange r;
    for (int round = 0; round < 3; ++round) r.volley(round);
    EXPECT_GT(bullet_memory::stats().liveBlocks, live);
  }
  EXPECT_EQ(bullet_memory::stats().liveBlocks, live);
}

TEST(BulletMemory, ShotsAfterTheFirstTakeNothingFromTheHeap) {
  LittleRange r;
  for (int round = 0; round < 6; ++round) r.volley(round);
  bullet_memory::Stats before = bullet_memory::stats();
  for (int round = 6; round < 16; ++round) r.volley(round);
  bullet_memory::Stats after = bullet_memory::stats();
  // Bullet still asks for blocks as arrows enter and meet the target ...
  EXPECT_GT(after.blocksHandedOut, before.blocksHandedOut);
  // ... and is served from the ones it gave back.
  EXPECT_EQ(after.heapCalls, before.heapCalls);
}

TEST(BulletMemory, BlocksOfEverySizeAreApartAndAlignedAsAsked) {
  bullet_memory::install();
  struct Block {
    unsigned char* p;
    size_t n;
    int align;
  };
  std::vector<Block> blocks;
  // Small classes, the large ones, past the largest, and over-aligned.
  const size_t sizes[] = {1, 15, 16, 17, 48, 100, 1000, 1024, 1025, 3000, 70000, 262144, 300000};
  const int aligns[] = {16, 16, 64, 128};
  for (int rep = 0; rep < 3; ++rep)
    for (size_t n : sizes)
      for (int a : aligns) {
        auto* p = static_cast<unsigned char*>(btAlignedAlloc(n, a));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % static_cast<uintptr_t>(a), 0u) << n << " " << a;
        blocks.push_back({p, n, a});
      }
  for (size_t i = 0; i < blocks.size(); ++i) std::memset(blocks[i].p, static_cast<int>(i & 0xff), blocks[i].n);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& b = blocks[i];
    for (size_t k = 0; k < b.n; k += 1 + b.n / 7)
      ASSERT_EQ(b.p[k], static_cast<unsigned char>(i & 0xff)) << "block " << i << " of " << b.n << " overwritten";
    ASSERT_EQ(b.p[b.n - 1], static_cast<unsigned char>(i & 0xff));
  }
  long long live = bullet_memory::stats().liveBlocks;
  for (const Block& b : blocks) btAlignedFree(b.p);
  EXPECT_EQ(bullet_memory::stats().liveBlocks, live - static_cast<long long>(blocks.size()));
  // A block given back is the next of its size handed out.
  void* p = btAlignedAlloc(40, 16);
  btAlignedFree(p);
  void* q = btAlignedAlloc(40, 16);
  EXPECT_EQ(p, q);
  btAlignedFree(q);
}

}  // namespace
