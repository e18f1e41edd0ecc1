// The order of hooks in a frame, starts, routines and named calls.
#include <gtest/gtest.h>

#include <array>

#include "support/core_fixture.h"

using namespace engine;

namespace {

// Frames are run by hand, and the tests compare which hooks, routines and named calls ran in which
// frame. Recorder writes its hooks to g_events, and take() hands the list over and empties it, so
// a comparison covers just what happened since the last one. The list outlives the engines, so the
// tests that use it empty it before they start. Waiter notes the frame in which its routine went
// on, and Summer adds up values held across a wait.
std::vector<std::string> g_events;

class Recorder : public Component {
public:
  std::string label = "r";
  void onCreate() override { g_events.push_back(label + ".create"); }
  void onEnable() override { g_events.push_back(label + ".enable"); }
  void onStart() override { g_events.push_back(label + ".start"); }
  void onFixedUpdate() override { g_events.push_back(label + ".fixed"); }
  void onUpdate() override {
    g_events.push_back(label + ".update");
    if (spawnInUpdate) {
      // Cleared first, so later updates make no further objects.
      spawnInUpdate = false;
      auto& o = engine().createObject("late");
      // On an active object addComponent runs onCreate and onEnable before it returns, which would
      // log them under the default label. Kept inactive, the component waits for setActive(true),
      // and by then it is called "late".
      o.setActive(false);
      o.addComponent<Recorder>().label = "late";
      o.setActive(true);
    }
  }
  void onLateUpdate() override { g_events.push_back(label + ".late"); }
  void onDisable() override { g_events.push_back(label + ".disable"); }
  void onDestroy() override { g_events.push_back(label + ".destroy"); }
  bool spawnInUpdate = false;

  // Never ends by itself. Each round takes one frame: it goes on once between update and late
  // update, and once after the late update.
  Routine frames() {
    for (;;) {
      co_await nextFrame();
      g_events.push_back(label + ".routine");
      co_await endOfFrame();
      g_events.push_back(label + ".endOfFrame");
    }
  }
  void Tick() { g_events.push_back(label + ".tick"); }
};

static Registration<Recorder> reg("FrameRecorder", [](auto& t) { t.field("label", &Recorder::label).op("Tick", &Recorder::Tick); });

std::vector<std::string> take() {
  auto e = g_events;
  g_events.clear();
  return e;
}

TEST(Frame, HooksRunInTheContractOrder) {
  g_events.clear();
  Engine e(testing_support::coreOptions());
  auto& o = e.createObject("a");
  auto& r = o.addComponent<Recorder>();
  EXPECT_EQ(take(), (std::vector<std::string>{"r.create", "r.enable"}));
  r.startRoutine(r.frames());
  // The first frame at 1/60 s has no physics step yet (0.0167 < 0.02).
  e.runFrame(1.0f / 60.0f);
  EXPECT_EQ(take(), (std::vector<std::string>{"r.start", "r.update", "r.routine", "r.late", "r.endOfFrame"}));
  // Now 2/60 = 0.0333 s have gathered, enough for one 0.02 s step, with 0.0133 s left over.
  e.runFrame(1.0f / 60.0f);
  EXPECT_EQ(take(), (std::vector<std::string>{"r.fixed", "r.update", "r.routine", "r.late", "r.endOfFrame"}));
  // Destruction waits for the end of the frame: the object is still alive right after the call,
  // and disable and destroy are the last two entries. The reference o must not be used after that
  // frame.
  e.destroy(&o);
  EXPECT_TRUE(o.alive());
  e.runFrame(1.0f / 60.0f);
  auto ev = take();
  ASSERT_GE(ev.size(), 2u);
  EXPECT_EQ(ev[ev.size() - 2], "r.disable");
  EXPECT_EQ(ev.back(), "r.destroy");
}

TEST(Frame, StartComesBeforeTheFirstUpdateAlsoForObjectsMadeInAnUpdate) {
  g_events.clear();
  Engine e(testing_support::coreOptions());
  auto& r = e.createObject("a").addComponent<Recorder>();
  r.spawnInUpdate = true;
  take();
  e.runFrame(1.0f / 60.0f);
  auto first = take();
  // The object made during the update is created at once but starts next frame.
  EXPECT_EQ(first, (std::vector<std::string>{"r.start", "r.update", "late.create", "late.enable", "r.late"}));
  e.runFrame(1.0f / 60.0f);
  auto second = take();
  auto pos = [&](const std::string& s) { return std::find(second.begin(), second.end(), s) - second.begin(); };
  EXPECT_LT(pos("late.start"), pos("late.update"));
  EXPECT_LT(pos("r.update"), pos("late.update"));
}

TEST(Frame, DisabledComponentStartsOnlyWhenEnabled) {
  g_events.clear();
  Engine e(testing_support::coreOptions());
  auto& r = e.createObject("a").addComponent<Recorder>();
  r.setEnabled(false);
  take();
  e.runFrames(3);
  EXPECT_TRUE(take().empty());
  // The component has not started yet, so enabling it logs onEnable at once and the next frame
  // brings onStart.
  r.setEnabled(true);
  e.runFrame(1.0f / 60.0f);
  auto ev = take();
  ASSERT_GE(ev.size(), 3u);
  EXPECT_EQ(ev[0], "r.enable");
  EXPECT_EQ(ev[1], "r.start");
}

TEST(Frame, PhysicsStepsFollowScaledTime) {
  struct Case {
    float scale;
    int frames;
    // For example 1.09 / 0.02 = 54.5, so 54 whole steps. The check allows one either way, because
    // summed float times may land just short of a step.
    int steps;
  };
  // 60 frames of 1/60 s: 1 s of real time gives scale / 0.02 steps.
  for (Case c : {Case{1.0f, 60, 50}, Case{0.0f, 60, 0}, Case{1.09f, 60, 54}, Case{0.5f, 60, 25}}) {
    g_events.clear();
    Engine e(testing_support::coreOptions());
    e.setTimeScale(c.scale);
    e.createObject("a").addComponent<Recorder>();
    e.runFrames(c.frames);
    int steps = static_cast<int>(std::count(g_events.begin(), g_events.end(), "r.fixed"));
    EXPECT_NEAR(steps, c.steps, 1) << "time scale " << c.scale;
  }
}

TEST(Time, ClockValues) {
  Engine e(testing_support::coreOptions());
  e.setTimeScale(2.0f);
  e.runFrames(30);
  // A reference, so the checks after the second run read the new values without asking again.
  // Thirty frames are 0.5 s of real time and 1 s at scale 2.
  const Time& t = e.time();
  EXPECT_EQ(t.frameCount, 30);
  EXPECT_NEAR(t.unscaledTime, 0.5, 1e-4);
  EXPECT_NEAR(t.time, 1.0, 1e-4);
  EXPECT_NEAR(t.deltaTime, 2.0f / 60.0f, 1e-6);
  EXPECT_NEAR(t.unscaledDeltaTime, 1.0f / 60.0f, 1e-6);
  EXPECT_NEAR(t.smoothDeltaTime, 2.0f / 60.0f, 1e-4);
  e.setTimeScale(0.0f);
  e.runFrames(10);
  EXPECT_NEAR(t.time, 1.0, 1e-4);
  EXPECT_FLOAT_EQ(t.deltaTime, 0.0f);
  EXPECT_FLOAT_EQ(t.smoothDeltaTime, 0.0f);  // stops at once with the scale
}

// ---- routines ------------------------------------------------------------------

class Waiter : public Component {
public:
  long long resumedAt = -1;
  int loops = 0;
  Routine waitScaled(double s) {
    co_await wait(s);
    resumedAt = engine().time().frameCount;
  }
  Routine waitRealTime(double s) {
    co_await waitReal(s);
    resumedAt = engine().time().frameCount;
  }
  // Even a wait of 0 gives control back until the next frame; otherwise this loop would never
  // return to its caller.
  Routine zeroLoop() {
    for (;;) {
      ++loops;
      co_await wait(0.0);
    }
  }
  Routine Named() {
    co_await wait(0.5);
    resumedAt = engine().time().frameCount;
  }
  void Ping() { ++loops; }
};
static Registration<Waiter> regWaiter("CoreWaiter", [](auto& t) { t.routine("Named", &Waiter::Named).op("Ping", &Waiter::Ping); });

TEST(Routines, ScaledAndRealWaitsUnderTimeScales) {
  struct Case {
    float scale;
    bool real;
    long long frame;  // -1: never within 200 frames
  };
  // A wait ends in the first frame at or past its time. At scale 1.09, 55 frames give 0.9992 s and
  // 56 give 1.0173 s, so a scaled second ends in frame 56. The real waits take 60 frames at scales
  // 0, 1.09 and 2 alike.
  const Case cases[] = {
      {1.0f, false, 60}, {1.09f, false, 56}, {0.0f, false, -1}, {0.0f, true, 60}, {1.09f, true, 60}, {2.0f, true, 60},
  };
  for (const Case& c : cases) {
    Engine e(testing_support::coreOptions());
    e.setTimeScale(c.scale);
    auto& w = e.createObject("w").addComponent<Waiter>();
    w.startRoutine(c.real ? w.waitRealTime(1.0) : w.waitScaled(1.0));
    e.runFrames(200);
    EXPECT_EQ(w.resumedAt, c.frame) << "scale " << c.scale << (c.real ? " real" : " scaled");
  }
}

TEST(Routines, ZeroWaitsResumeOncePerFrame) {
  Engine e(testing_support::coreOptions());
  auto& w = e.createObject("w").addComponent<Waiter>();
  w.startRoutine(w.zeroLoop());
  EXPECT_EQ(w.loops, 1);  // runs to its first wait at once
  e.runFrames(10);
  EXPECT_EQ(w.loops, 11);
}

TEST(Routines, EndWhenTheObjectIsDeactivatedOrDestroyed) {
  Engine e(testing_support::coreOptions());
  auto& parent = e.createObject("p");
  auto& child = e.createObject("c", &parent);
  auto& w = child.addComponent<Waiter>();
  w.startRoutine(w.zeroLoop());
  e.runFrames(2);
  EXPECT_EQ(w.runningRoutines(), 1);
  parent.setActive(false);  // deactivating a parent ends the child's routines
  EXPECT_EQ(w.runningRoutines(), 0);
  // Ended routines do not come back with the object, so this count must hold through three active
  // frames.
  int loops = w.loops;
  parent.setActive(true);
  e.runFrames(3);
  EXPECT_EQ(w.loops, loops);
  // A routine cannot start on an inactive object.
  parent.setActive(false);
  w.startRoutine(w.zeroLoop());
  EXPECT_EQ(w.runningRoutines(), 0);
  parent.setActive(true);
  w.startRoutine(w.zeroLoop());
  // Destroyed with a routine still waiting. After the frame, child and w are gone, so the test
  // asks the engine by name instead.
  e.destroy(&child);
  e.runFrames(1);
  EXPECT_EQ(e.find("c"), nullptr);
}

TEST(Routines, DisablingTheComponentKeepsRoutinesRunning) {
  Engine e(testing_support::coreOptions());
  auto& w = e.createObject("w").addComponent<Waiter>();
  w.startRoutine(w.zeroLoop());
  w.setEnabled(false);
  e.runFrames(3);
  // One pass at the start plus three frames spent disabled.
  EXPECT_EQ(w.loops, 4);
}

TEST(Routines, StartedByName) {
  Engine e(testing_support::coreOptions());
  auto& w = e.createObject("w").addComponent<Waiter>();
  EXPECT_TRUE(w.startRoutine(std::string("Named")));
  EXPECT_FALSE(w.startRoutine(std::string("Missing")));
  EXPECT_TRUE(Log::contains("no routine named 'Missing'"));
  e.runFrames(40);
  EXPECT_EQ(w.resumedAt, 30);
}

// A scene switch lets go of the ended scene's routines at once, rather than
// leaving them to the frames after it; a survivor's routine waiting on time
// still resumes when its wait is over.
TEST(Routines, ThoseOfAnEndedSceneAreLetGoAtTheSwitch) {
  for (bool survivor : {false, true}) {
    SCOPED_TRACE(survivor ? "with a survivor waiting" : "nothing kept");
    Engine e(testing_support::coreOptions());
    e.loadScene("First");
    e.runFrames(1);
    const size_t before = e.routinesHeld();
    for (int i = 0; i < 40; ++i) {
      auto& w = e.createObject("w" + std::to_string(i)).addComponent<Waiter>();
      // Half wait two seconds and half wait zero, so both distant wake-ups and ones due in the
      // next frame are pending at the switch.
      w.startRoutine(i % 2 ? w.waitScaled(2.0) : w.zeroLoop());
    }
    Handle<Waiter> kept;
    long long startedAt = e.time().frameCount;
    if (survivor) {
      auto& o = e.createObject("kept");
      e.dontDestroyOnLoad(o);
      auto& w = o.addComponent<Waiter>();
      w.startRoutine(w.waitScaled(1.0));
      kept.reset(&w);
    }
    EXPECT_EQ(e.routinesHeld(), before + 40 + (survivor ? 1 : 0));
    ASSERT_TRUE(e.loadScene("Second"));
    e.runFrames(1);
    // The count is absolute: whatever First itself held, counted in before, must be gone too.
    EXPECT_EQ(e.routinesHeld(), survivor ? 1u : 0u);
    e.runFrames(70);
    if (survivor) {
      ASSERT_TRUE(kept);
      // One second is 60 frames from the start, the switch frame among them, so the switch neither
      // restarts nor delays the wait.
      EXPECT_EQ(kept->resumedAt, startedAt + 60);
    }
  }
}

// Routines with states of many sizes, some stopped before they end, started
// again and again: each keeps its own state however the blocks are reused.
class Summer : public Component {
public:
  long long sum = 0;
  // The array is used after the wait, so it lives in the coroutine's own state, whose size grows
  // with N. If two live routines shared a block, one would read the other's values on resuming and
  // the sum would differ.
  template <size_t N> Routine filled(int k) {
    std::array<int, N> a;
    a.fill(k);
    co_await nextFrame();
    for (int x : a) sum += x;
  }
};
static Registration<Summer> regSummer("CoreSummer", [](auto&) {});

TEST(Routines, EachKeepsItsOwnStateThroughReuse) {
  Engine e(testing_support::coreOptions());
  auto& s = e.createObject("s").addComponent<Summer>();
  long long expected = 0;
  for (int round = 1; round <= 4; ++round) {
    for (int i = 1; i <= 12; ++i) {
      s.startRoutine(s.filled<1>(i));
      // Twelve routines share the name "cut". stopRoutine ends them all before they resume, so
      // they add nothing to expected.
      s.startRoutine(s.filled<40>(i), "cut");
      s.startRoutine(s.filled<300>(i));
      // Sizes 1 and 300 count: for i = 2 that is 2 + 600. Over a round this gives 78 + 300 * 78 =
      // 23478.
      expected += i + 300LL * i;
    }
    s.startRoutine(s.filled<2000>(round));  // larger than any kept block
    expected += 2000LL * round;
    s.stopRoutine("cut");
    e.runFrames(2);
    EXPECT_EQ(s.sum, expected) << "round " << round;
    EXPECT_EQ(s.runningRoutines(), 0);
  }
}

TEST(Invokes, DelayedRepeatedAndCancelled) {
  Engine e(testing_support::coreOptions());
  auto& w = e.createObject("w").addComponent<Waiter>();
  // First after 0.5 s, then every 0.25 s: at frames 30, 45, 60, 75.
  w.invokeRepeating("Ping", 0.5f, 0.25f);
  EXPECT_TRUE(w.isInvoking("Ping"));
  e.runFrames(29);
  EXPECT_EQ(w.loops, 0);
  e.runFrames(1);
  EXPECT_EQ(w.loops, 1);
  // Ends on frame 75, with calls at 45, 60 and 75 on top of the one at 30.
  e.runFrames(45);
  EXPECT_EQ(w.loops, 4);
  w.cancelInvoke("Ping");
  EXPECT_FALSE(w.isInvoking("Ping"));
  e.runFrames(60);
  EXPECT_EQ(w.loops, 4);
  w.invoke("Ping", 0.0f);
  EXPECT_EQ(w.loops, 4);  // never inside the call
  e.runFrames(1);
  EXPECT_EQ(w.loops, 5);
  // Scaled clock: frozen at time scale 0.
  w.invokeRepeating("Ping", 0.1f, 0.1f);
  e.setTimeScale(0);
  e.runFrames(30);
  EXPECT_EQ(w.loops, 5);
  // Deactivation cancels.
  w.object().setActive(false);
  // Time scale 0 only froze the repeat, so it was still pending until the object went inactive.
  EXPECT_FALSE(w.isInvoking("Ping"));
}

}  // namespace
