/*
 * Checks when queued animations start, which events they report and how tracks and mixes combine
 * into a pose. The first half is a table: each case is a list of steps that one parameterized test
 * plays against a fresh state, so timing rules are added as data. The second half uses a fixture
 * holding a state and an event recorder, for matters the table cannot express. Expected numbers
 * follow from the durations and key angles of the arm skeleton in the fixtures header.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "anim/anim_fixtures.h"
#include "engine/anim/animation_state.h"

using namespace engine;

namespace {

// Durations in the fixture: once 0.5 s, loop 0.4 s, other 1.0 s.
struct Step {
  // Decides which of the fields below are read; the factory functions fill the others with neutral
  // values.
  enum Kind { Set, Add, Advance, Expect } kind;
  int track = 0;
  std::string animation;  // Expect: "" means the track is empty
  bool loop = false;
  float value = 0.0f;  // Add: delay; Advance: seconds; Expect: the entry's own time
};

Step set(int track, const char* name, bool loop) { return {Step::Set, track, name, loop, 0}; }
Step add(int track, const char* name, bool loop, float delay = 0) { return {Step::Add, track, name, loop, delay}; }
Step advance(float dt) { return {Step::Advance, 0, "", false, dt}; }
// Takes the time since the entry began, not the position inside the animation, so it goes on
// growing past a loop's end or a finished entry's duration.
Step expect(int track, const char* name, float time = 0) { return {Step::Expect, track, name, false, time}; }

struct QueueCase {
  const char* label;
  std::vector<Step> steps;
};

// googletest finds this by overload lookup and prints the label for a failing case; otherwise it
// would dump the struct's raw bytes.
void PrintTo(const QueueCase& c, std::ostream* os) { *os << c.label; }

class QueueCases : public ::testing::TestWithParam<QueueCase> {};

TEST_P(QueueCases, PlayWhatIsDueWhenItIsDue) {
  AnimationState state(animtest::armSkeleton());
  int n = 0;
  for (const Step& s : GetParam().steps) {
    // Adds the zero-based step number to failures, since all steps of a case share the same source
    // lines.
    SCOPED_TRACE("step " + std::to_string(n++));
    switch (s.kind) {
      // Entry id 0 means refused. ASSERT ends the case here, because later steps would be measured
      // against the wrong queue.
      case Step::Set: ASSERT_NE(state.setAnimation(s.track, s.animation, s.loop), 0u) << state.lastError(); break;
      case Step::Add:
        ASSERT_NE(state.addAnimation(s.track, s.animation, s.loop, s.value), 0u) << state.lastError();
        break;
      case Step::Advance: state.update(s.value); break;
      case Step::Expect: {
        auto cur = state.current(s.track);
        if (s.animation.empty()) {
          // The streamed text is evaluated only on failure, which is just when the optional holds
          // an entry, so the dereference is valid.
          EXPECT_FALSE(cur.has_value()) << "plays " << cur->animation;
        } else {
          // Must be ASSERT: the next two lines dereference the optional.
          ASSERT_TRUE(cur.has_value());
          EXPECT_EQ(cur->animation, s.animation);
          EXPECT_NEAR(cur->time, s.value, 1e-4f);
        }
        break;
      }
    }
  }
}

// A queued entry without a delay starts when the current one ends, or at the end of the current
// cycle for a loop. In AfterLoopAtEndOfCurrentCycle, 0.5 s lies in the second 0.4 s cycle, which
// ends at 0.8, so at 0.9 the next entry is 0.1 s old. A delay is added to that end: in
// AfterLoopWithDelayKeepsLooping the switch falls at 0.4 + 0.5 = 0.9, and at 1.0 the new entry
// shows 0.1. On an empty track the delay counts from the moment of adding.
INSTANTIATE_TEST_SUITE_P(
    Table, QueueCases,
    ::testing::Values(
        QueueCase{"EmptyTrackStartsAtOnce", {add(0, "other", true), expect(0, "other", 0)}},
        QueueCase{"EmptyTrackWithDelay",
                  {add(0, "other", false, 0.3f), expect(0, ""), advance(0.2f), expect(0, ""), advance(0.2f),
                   expect(0, "other", 0.1f)}},
        QueueCase{"AfterOnceEntry",
                  {set(0, "once", false), advance(0.1f), add(0, "other", false), advance(0.3f), expect(0, "once", 0.4f),
                   advance(0.2f), expect(0, "other", 0.1f)}},
        QueueCase{"AfterFinishedOnceEntryStartsAtOnce",
                  {set(0, "once", false), advance(0.7f), expect(0, "once", 0.7f), add(0, "other", true),
                   expect(0, "other", 0)}},
        QueueCase{"AfterOnceEntryWithDelayHoldsItsEnd",
                  {set(0, "once", false), add(0, "other", false, 0.25f), advance(0.6f), expect(0, "once", 0.6f),
                   advance(0.2f), expect(0, "other", 0.05f)}},
        QueueCase{"AfterLoopAtEndOfCurrentCycle",
                  {set(0, "loop", true), advance(0.5f), add(0, "other", false), advance(0.2f), expect(0, "loop", 0.7f),
                   advance(0.2f), expect(0, "other", 0.1f)}},
        QueueCase{"AfterLoopWithDelayKeepsLooping",
                  {set(0, "loop", true), advance(0.1f), add(0, "other", false, 0.5f), advance(0.7f),
                   expect(0, "loop", 0.8f), advance(0.2f), expect(0, "other", 0.1f)}},
        QueueCase{"HeldLoopReleasedMidCycle",  // a held pose loop, released 0.2 s into its third cycle
                  {set(0, "loop", true), advance(1.0f), add(0, "other", true), advance(0.19f), expect(0, "loop", 1.19f),
                   advance(0.02f), expect(0, "other", 0.01f)}},
        QueueCase{"ChainCarriesLeftoverTime",  // once to 0.5, one loop cycle to 0.9, then other
                  {set(0, "once", false), add(0, "loop", true), add(0, "other", false), advance(1.0f),
                   expect(0, "other", 0.1f)}},
        QueueCase{"ChainStepByStep",
                  {set(0, "once", false), add(0, "loop", true), add(0, "other", false), advance(0.6f),
                   expect(0, "loop", 0.1f), advance(0.35f), expect(0, "other", 0.05f)}},
        QueueCase{"TrackOneHasItsOwnQueue",
                  {set(0, "loop", true), add(1, "once", false), expect(1, "once", 0), expect(0, "loop", 0),
                   add(1, "other", false), advance(0.6f), expect(1, "other", 0.1f), expect(0, "loop", 0.6f)}},
        QueueCase{"QueueOnTrackOneLeavesTrackZeroAlone",
                  {set(0, "once", false), set(1, "loop", true), add(1, "other", false), advance(0.45f),
                   expect(1, "other", 0.05f), expect(0, "once", 0.45f)}},
        QueueCase{"SetReplacesAtOnceAndDropsTheQueue",
                  {set(0, "once", false), add(0, "other", false), advance(0.2f), set(0, "loop", true),
                   expect(0, "loop", 0), advance(0.6f), expect(0, "loop", 0.6f)}}),
    [](const ::testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.label); });

struct Recorder {
  std::vector<AnimationEvent> events;
  AnimationListener listener() {
    // The returned function holds a pointer to this Recorder, so the Recorder must stay in place
    // for as long as the listener can be called.
    return [this](const AnimationEvent& e) { events.push_back(e); };
  }
  // Turns events into short strings so that a whole sequence compares in one assertion. Complete
  // events also carry their loop count, as in "complete loop 2".
  std::vector<std::string> summary() const {
    std::vector<std::string> out;
    for (const auto& e : events) {
      const char* t = e.type == AnimationEventType::Start ? "start" : e.type == AnimationEventType::Complete ? "complete" : "end";
      out.push_back(std::string(t) + " " + e.animation + (e.type == AnimationEventType::Complete ? " " + std::to_string(e.loops) : ""));
    }
    return out;
  }
};

class AnimationStateTest : public ::testing::Test {
protected:
  AnimationState state{animtest::armSkeleton()};
  Recorder rec;
};

}  // namespace

TEST_F(AnimationStateTest, LoopReportsEveryCycleAndOnceEntryReportsItsEndOnce) {
  EntryId loop = state.setAnimation(0, "loop", true);
  // Attached after the entry was set, so its start event is not recorded and the list begins with
  // the first completed cycle.
  ASSERT_TRUE(state.setEntryListener(loop, rec.listener()));
  state.update(1.0f);  // cycles end at 0.4 and 0.8
  state.update(0.2f);  // and at 1.2
  EXPECT_EQ(rec.summary(), (std::vector<std::string>{"complete loop 1", "complete loop 2", "complete loop 3"}));

  rec.events.clear();
  EntryId once = state.setAnimation(0, "once", false);
  // Replacing the loop tells the loop's own listener that it ended.
  EXPECT_EQ(rec.summary(), (std::vector<std::string>{"end loop"}));
  rec.events.clear();
  ASSERT_TRUE(state.setEntryListener(once, rec.listener()));
  state.update(0.6f);
  // Time now stands at 1.6 s for a 0.5 s animation, yet no second complete event may appear, nor
  // an end, because the entry still holds the track.
  state.update(1.0f);
  EXPECT_EQ(rec.summary(), (std::vector<std::string>{"complete once 1"}));
  EXPECT_EQ(state.current(0)->animationTime, 0.5f);  // holds its last pose
}

TEST_F(AnimationStateTest, QueuedSwitchReportsCompleteEndStartInOrder) {
  state.setListener(rec.listener());
  state.setAnimation(0, "once", false);
  state.addAnimation(0, "loop", true);
  // Lands exactly on the 0.5 s duration, so the switch must happen at the boundary itself and not
  // one update later.
  state.update(0.5f);
  EXPECT_EQ(rec.summary(),
            (std::vector<std::string>{"start once", "complete once 1", "end once", "start loop"}));
  // The same events wait in the list for whoever polls it.
  EXPECT_EQ(state.takeEvents().size(), 4u);
  // Taking the events empties the list, even though the listener was told of them as well.
  EXPECT_TRUE(state.takeEvents().empty());
}

TEST_F(AnimationStateTest, ReplacedAndDroppedEntriesReportEnd) {
  EntryId first = state.setAnimation(0, "once", false);
  EntryId queued = state.addAnimation(0, "other", false);
  state.setEntryListener(first, rec.listener());
  state.setEntryListener(queued, rec.listener());
  state.setAnimation(0, "loop", true);
  // The queued entry is dropped before the playing one ends. The replacing loop adds nothing here,
  // as these listeners belong to single entries.
  EXPECT_EQ(rec.summary(), (std::vector<std::string>{"end other", "end once"}));
  EXPECT_TRUE(state.queued(0).empty());
  // Gone entries take no listener.
  EXPECT_FALSE(state.setEntryListener(first, rec.listener()));
}

TEST_F(AnimationStateTest, ListenerMaySetAnimationsWhileBeingTold) {
  // Replaces the playing entry from inside update, while the state is still reporting on it. The
  // name check keeps a later completion of "other" from setting it again.
  state.setListener([this](const AnimationEvent& e) {
    if (e.type == AnimationEventType::Complete && e.animation == "once") state.setAnimation(0, "other", true);
  });
  state.setAnimation(0, "once", false);
  state.update(0.6f);
  ASSERT_TRUE(state.current(0));
  EXPECT_EQ(state.current(0)->animation, "other");
}

TEST_F(AnimationStateTest, UnknownNamesAndTracksAreRefusedWithoutSideEffects) {
  state.setAnimation(0, "loop", true);
  EXPECT_EQ(state.setAnimation(0, "Raje Fly", false), 0u);
  EXPECT_EQ(state.lastError(), "skeleton \"arm\" has no animation \"Raje Fly\"");
  // An empty name is refused like an unknown one; it is not a way to clear the track.
  EXPECT_EQ(state.addAnimation(0, "", true), 0u);
  EXPECT_EQ(state.setAnimation(-1, "loop", true), 0u);
  // Valid tracks run from 0 to kMaxTracks - 1, so this is the first one past the end.
  EXPECT_EQ(state.addAnimation(AnimationState::kMaxTracks, "loop", true), 0u);
  EXPECT_NE(state.lastError().find("out of range"), std::string::npos);
  EXPECT_EQ(state.current(0)->animation, "loop");
  EXPECT_TRUE(state.queued(0).empty());
  // Asking about a track that was never used gives an empty optional, not an error.
  EXPECT_FALSE(state.current(7));
  EXPECT_TRUE(state.hasAnimation("once"));
  EXPECT_FALSE(state.hasAnimation("ONCE"));

  // Without a skeleton no name is known, so setting is refused, and updating must still be
  // harmless.
  AnimationState empty;
  EXPECT_EQ(empty.setAnimation(0, "loop", true), 0u);
  EXPECT_FALSE(empty.hasAnimation("loop"));
  empty.update(1.0f);
}

TEST_F(AnimationStateTest, HugeAndBrokenFrameTimesNeitherHangNorFlood) {
  state.setAnimation(0, "once", true);
  // NaN fails every ordered comparison, so a plain test for negative time would let it through and
  // spoil the clock for good.
  state.update(std::numeric_limits<float>::quiet_NaN());
  state.update(-3.0f);
  EXPECT_EQ(state.current(0)->time, 0.0f);
  // Drops what was collected so far, so that the count below covers only the huge step.
  state.takeEvents();
  state.update(100000.0f);
  // 100000 s divided by 0.5 s a cycle gives 200000 loops: the count stays exact although only a
  // limited number of events is kept.
  EXPECT_EQ(state.current(0)->loopsCompleted, 200000);
  const auto events = state.takeEvents();
  EXPECT_LE(events.size(), 65u);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().loops, 200000);  // the last cycle is always told
}

TEST_F(AnimationStateTest, HigherTrackOverridesOnlyTheBonesItKeys) {
  const auto& sk = *state.skeleton();
  state.setAnimation(0, "bend", true);
  state.setAnimation(1, "wave", true);
  state.update(0.5f);
  SkeletonPose pose;
  state.apply(pose);
  // Pose indices follow the order of the skeleton's bones: 0 root, 1 upper, 2 lower.
  EXPECT_NEAR(pose.local[1].rotation, 45.0f, 1e-3f);  // track 0 still drives the upper arm
  EXPECT_NEAR(pose.local[2].rotation, -90.0f, 1e-3f);  // track 1 drives the forearm
  // World rotation adds up along the parents: 45 from the upper arm and -90 from the forearm.
  EXPECT_NEAR(pose.world[2].rotationDeg(), -45.0f, 1e-3f);

  // Track 1 keying the same bone as track 0 wins.
  state.setAnimation(1, "once", false);
  // Track 0 reaches 0.75 s, where "bend" stands at 67.5 degrees, while "once" is halfway to 10 on
  // track 1. Clearing track 1 then has to uncover the 67.5.
  state.update(0.25f);
  state.apply(pose);
  EXPECT_NEAR(pose.local[1].rotation, 5.0f, 1e-3f);
  state.clearTrack(1);
  state.apply(pose);
  EXPECT_NEAR(pose.local[1].rotation, 67.5f, 1e-3f);
  // No playing animation keys the forearm any more, so it returns to the skeleton's own rotation
  // and does not keep the -90 of "wave".
  EXPECT_NEAR(pose.local[2].rotation, sk.bones[2].rotation, 1e-6f);
}

TEST_F(AnimationStateTest, LoopPoseWrapsWhileOnceEntryHolds) {
  state.setAnimation(0, "loop", true);
  state.update(0.5f);
  SkeletonPose pose;
  state.apply(pose);
  EXPECT_NEAR(pose.local[1].rotation, 5.0f, 1e-3f);  // 0.1 s into the second cycle
  state.setAnimation(0, "once", false);
  state.update(3.0f);
  state.apply(pose);
  // The loop wrapped to 0.1 / 0.4 of 20 degrees, but the entry that plays once stays at its last
  // key however far time runs on.
  EXPECT_NEAR(pose.local[1].rotation, 10.0f, 1e-3f);
}

TEST_F(AnimationStateTest, MixBlendsThePoseButNotWhatPlays) {
  state.setDefaultMix(0.2f);
  state.setAnimation(0, "bend", true);
  state.update(0.5f);  // upper arm at 45 degrees
  state.setAnimation(0, "once", false);
  EXPECT_EQ(state.current(0)->animation, "once");
  SkeletonPose pose;
  state.apply(pose);
  // No mix time has passed yet, so the pose is still wholly the old one although current already
  // names the new entry.
  EXPECT_NEAR(pose.local[1].rotation, 45.0f, 1e-3f);
  state.update(0.1f);  // "once" at 2 degrees, halfway through the mix
  state.apply(pose);
  // The outgoing pose is frozen at 45 degrees: (45 + 2) / 2 = 23.5. Had "bend" kept running it
  // would stand at 54 and give 28.
  EXPECT_NEAR(pose.local[1].rotation, 23.5f, 1e-3f);
  state.update(0.1f);
  state.apply(pose);
  // The 0.2 s mix is over, so this is "once" alone: 0.2 / 0.5 of 10 degrees.
  EXPECT_NEAR(pose.local[1].rotation, 4.0f, 1e-3f);

  // A queued entry blends from where the one before it stopped.
  state.setAnimation(0, "once", false);
  state.addAnimation(0, "loop", true);
  state.update(0.6f);  // "once" held at 10 degrees, "loop" 0.1 s in at 5
  state.apply(pose);
  // The mix is measured from the queued entry's start at 0.5 s, so 0.1 s of 0.2 s has passed: (10
  // + 5) / 2 = 7.5.
  EXPECT_NEAR(pose.local[1].rotation, 7.5f, 1e-3f);
}

TEST(AnimationStateMix, RotationsBlendTheShortWayRound) {
  auto r = parseSkeleton(R"({"bones": [{"name": "root"}], "animations": {
      "a": {"duration": 1, "bones": {"root": [{"time": 0, "rotation": 170}]}},
      "b": {"duration": 1, "bones": {"root": [{"time": 0, "rotation": -170}]}}}})",
                         "turn.json");
  ASSERT_TRUE(r) << r.error;
  AnimationState state(r.data);
  state.setDefaultMix(0.5f);
  state.setAnimation(0, "a", true);
  state.setAnimation(0, "b", true);
  state.update(0.25f);
  SkeletonPose pose;
  state.apply(pose);
  // Halfway from 170 to -170 the short way is 180, while a plain average gives 0. The cosine
  // accepts 180 and -180 alike and would be +1 for the wrong way.
  EXPECT_NEAR(std::cos(pose.local[0].rotation * 3.14159265f / 180.0f), -1.0f, 1e-4f);
  // Without a mix the new pose shows at once.
  state.setDefaultMix(0.0f);
  // The mix length is taken from the setting in force now, so this entry needs no update before it
  // shows in full.
  state.setAnimation(0, "a", true);
  state.apply(pose);
  EXPECT_NEAR(pose.local[0].rotation, 170.0f, 1e-4f);
}
