// The GL driver's name is asked in a forked child, which is sound only while
// the process runs one thread: with another one alive the driver is not asked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/gl_probe.h"

using namespace engine;

TEST(GlProbe, AsksOnlyWhileTheProcessRunsOneThread) {
  // The dummy video driver has no GL: a child that ran says no context was made.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(threadsRunning(), 1);
  {
    std::promise<void> release;
    std::thread other([done = release.get_future()]() mutable { done.wait(); });
    EXPECT_EQ(threadsRunning(), 2);
    Log::clear();
    EXPECT_EQ(probeGlRenderer(), "");
    EXPECT_TRUE(Log::contains("1 other thread(s) already run"));
    EXPECT_FALSE(Log::contains("no GL context could be made")) << "no child was forked";
    release.set_value();
    other.join();
  }
  EXPECT_EQ(threadsRunning(), 1);
  Log::clear();
  EXPECT_EQ(probeGlRenderer(), "");
  EXPECT_TRUE(Log::contains("no GL context could be made"));
  EXPECT_FALSE(Log::contains("other thread(s)"));
}
