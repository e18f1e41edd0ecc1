/*
 * Runs the animation components inside a real engine over a small content folder written for each
 * test. Helpers write a scene with one object, Hero, and either load it or run the content check
 * over the folder. Loaded scenes are stepped by whole frames and then inspected through the
 * components, while checks are judged by the text of the problems they return. The engine is made
 * on first use, after the folder has been filled, and must be gone before the folder is removed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "anim/anim_fixtures.h"
#include "engine/anim/animator_component.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A game-side component that plays fixed names and declares them for the check.
struct AnimTestFighter : Component {
  // Needs a SkeletonAnimation on the same object; the validation below reports its absence before
  // this could run in checked content.
  void onStart() override { getComponent<SkeletonAnimation>()->state().setAnimation(0, "once", false); }
};
const Registration<AnimTestFighter> kFighterReg("AnimTestFighter", [](auto& t) {
  // The arm skeleton has "once" but not "Raje Block", so a Hero with both components yields
  // exactly one problem.
  t.validate([](AnimTestFighter& f, BindContext& ctx) { requireAnimations(f, ctx, {"once", "Raje Block"}); });
});

// Both states play animations that the arm skeleton has, so this controller passes the check when
// paired with it.
const char* kController = R"({
  "parameters": {"Go": "trigger", "Speed": "float"},
  "states": [{"name": "Idle", "animation": "loop"}, {"name": "Strike", "animation": "once", "loop": false}],
  "transitions": [{"from": "Idle", "to": "Strike", "when": [{"param": "Go"}]},
                  {"from": "Strike", "to": "Idle", "afterEnd": true}]
})";

class AnimComponents : public ::testing::Test {
protected:
  void SetUp() override {
    static int counter = 0;
    // The process id separates test programs running side by side, and the counter separates tests
    // within one process.
    dir = fs::temp_directory_path() / ("anim-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(dir / "skeletons");
    fs::create_directories(dir / "animators");
    fs::create_directories(dir / "scenes");
    write("skeletons/arm.json", animtest::kArmSkeleton);
    write("animators/striker.json", kController);
    // Lists no scenes; the tests load theirs by path or through the content check.
    write("build.json", R"({"scenes": []})");
  }
  void TearDown() override {
    // The engine goes first, while the files it was opened on still exist.
    eng.reset();
    fs::remove_all(dir);
  }
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  Engine& engine() {
    // Calls after the first return the same engine, so files written later in a test are seen by
    // an engine that is already running.
    if (!eng) eng = std::make_unique<Engine>(EngineOptions{dir, true, false});
    return *eng;
  }
  // A scene of one object "Hero" with the given components.
  std::string scene(const std::string& components) {
    return R"({"name": "Test", "objects": [{"name": "Hero", "components": [)" + components + "]}]}";
  }
  // Overwrites the same scene file each time, so a test can try several component lists in a row.
  bool load(const std::string& components) {
    write("scenes/Test.json", scene(components));
    return engine().loadSceneFile(dir / "scenes/Test.json");
  }
  // For objects known to be in the scene: the result of find is dereferenced without a check.
  template <class T> T* on(const char* name) { return engine().find(name)->getComponent<T>(); }
  std::vector<std::string> check(const std::string& components) {
    write("scenes/Test.json", scene(components));
    return checkContent(engine());
  }
  static bool mentions(const std::vector<std::string>& problems, const std::string& text) {
    for (const auto& p : problems)
      if (p.find(text) != std::string::npos) return true;
    return false;
  }

  fs::path dir;
  std::unique_ptr<Engine> eng;
};

}  // namespace

TEST_F(AnimComponents, StartsItsAnimationAndAdvancesWithScaledFrameTime) {
  ASSERT_TRUE(load(R"({"type": "SkeletonAnimation", "skeleton": "arm", "animation": "other", "loop": true,
                      "timeScale": 2})"));
  auto* player = on<SkeletonAnimation>("Hero");
  ASSERT_TRUE(player->state().current(0));
  EXPECT_EQ(player->state().current(0)->animation, "other");
  // 30 frames make 0.5 s, and the component's own timeScale of 2 turns that into 1.0 s of
  // animation.
  engine().runFrames(30);  // 0.5 s of game time at 2x
  EXPECT_NEAR(player->state().current(0)->time, 1.0f, 1e-3f);
  // The engine's scale multiplies the component's, so at 0 frames still run but the animation
  // stands still.
  engine().setTimeScale(0.0f);
  engine().runFrames(30);
  EXPECT_NEAR(player->state().current(0)->time, 1.0f, 1e-3f);
  // Posed for drawing after the frame.
  ASSERT_EQ(player->shapes().size(), 2u);
  EXPECT_EQ(player->shapes()[0].kind, PosedShapeKind::Circle);
}

TEST_F(AnimComponents, PoseShowsAnAnimationSetThisFrame) {
  ASSERT_TRUE(load(R"({"type": "SkeletonAnimation", "skeleton": "arm"})"));
  auto* player = on<SkeletonAnimation>("Hero");
  // The scene names no animation, so the track starts empty.
  EXPECT_FALSE(player->state().current(0));
  player->state().setAnimation(0, "bend", false);
  // Moves straight to the end of "bend", where the upper arm stands at 90 degrees. Not looping, it
  // holds there through the frame that follows.
  player->state().update(1.0f);
  engine().runFrames(1);
  // The circle sits on the upper arm's origin; "bend" at its end does not move it,
  // but the forearm's rect now points up.
  EXPECT_NEAR(player->shapes()[1].points[0].x, 0.1f, 1e-3f);
  // The upper arm starts at (0, 1) and is 1 long, so at 90 degrees the forearm begins at (0, 2).
  // The rect's first corner is (0, -0.1) in the forearm's frame, which turns into (0.1, 0) and
  // lands at (0.1, 2).
  EXPECT_NEAR(player->shapes()[1].points[0].y, 2.0f, 1e-3f);
}

TEST_F(AnimComponents, UnknownNameAtRunTimeIsLoggedOnceAndChangesNothing) {
  ASSERT_TRUE(load(R"({"type": "SkeletonAnimation", "skeleton": "arm", "animation": "loop"})"));
  auto* player = on<SkeletonAnimation>("Hero");
  // Drops the lines logged while loading, so the count below covers only the two refused calls.
  Log::clear();
  EXPECT_EQ(player->state().setAnimation(0, "Raje Fly", true), 0u);
  EXPECT_EQ(player->state().addAnimation(0, "Raje Fly", true), 0u);
  int lines = 0;
  for (const auto& l : Log::lines()) lines += l.text.find("\"Raje Fly\"") != std::string::npos;
  // Both calls fail on the same name, but a component that asks every frame must not fill the log.
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(Log::contains("SkeletonAnimation on 'Hero': skeleton \"arm\" has no animation \"Raje Fly\""));
  EXPECT_EQ(player->state().current(0)->animation, "loop");
}

TEST_F(AnimComponents, ContentCheckFindsUnknownAnimationNames) {
  auto problems = check(R"({"type": "SkeletonAnimation", "skeleton": "arm", "animation": "Raje Fly"})");
  EXPECT_TRUE(mentions(problems, "scenes/Test.json: object 'Hero', component 'SkeletonAnimation': field 'animation': "
                                 "skeleton 'arm' has no animation \"Raje Fly\""))
      << ::testing::PrintToString(problems);
  // The loader refuses the scene the same way.
  EXPECT_FALSE(engine().loadSceneFile(dir / "scenes/Test.json"));

  // A name cannot be looked up without a skeleton, so this is reported as a problem of its own.
  problems = check(R"({"type": "SkeletonAnimation", "animation": "loop"})");
  EXPECT_TRUE(mentions(problems, "names \"loop\" but no skeleton is set")) << ::testing::PrintToString(problems);

  problems = check(R"({"type": "SkeletonAnimation", "skeleton": "leg"})");
  EXPECT_TRUE(mentions(problems, "unknown skeleton 'leg' (no file skeletons/leg.json)"))
      << ::testing::PrintToString(problems);

  // The valid scene must give no problems at all, which also shows that the rest of the test
  // folder causes none.
  EXPECT_TRUE(check(R"({"type": "SkeletonAnimation", "skeleton": "arm", "animation": "loop"})").empty());
}

TEST_F(AnimComponents, ContentCheckFindsNamesAGameComponentPlays) {
  auto problems = check(R"({"type": "SkeletonAnimation", "skeleton": "arm"}, {"type": "AnimTestFighter"})");
  // An exact count: "once" exists in the skeleton and must not be reported.
  ASSERT_EQ(problems.size(), 1u) << ::testing::PrintToString(problems);
  EXPECT_NE(problems[0].find("component 'AnimTestFighter': plays animation \"Raje Block\", which skeleton 'arm' lacks"),
            std::string::npos)
      << problems[0];
  problems = check(R"({"type": "AnimTestFighter"})");
  EXPECT_TRUE(mentions(problems, "needs a SkeletonAnimation")) << ::testing::PrintToString(problems);
}

TEST_F(AnimComponents, ContentCheckReadsEverySkeletonAndAnimatorFile) {
  // The scene uses neither broken file, so finding their faults shows that the check walks the
  // folders and not just what scenes refer to.
  write("skeletons/broken.json", R"({"bones": [{"name": "root"}], "animations": {"Run": {"duration": -1}}})");
  write("animators/broken.json", R"({"states": [{"name": "A"}]})");
  auto problems = check(R"({"type": "SkeletonAnimation", "skeleton": "arm"})");
  EXPECT_TRUE(mentions(problems, "skeletons/broken.json: animation \"Run\": field \"duration\" must be above 0"))
      << ::testing::PrintToString(problems);
  EXPECT_TRUE(mentions(problems, "animators/broken.json: state 0 (\"A\"): missing field \"animation\""))
      << ::testing::PrintToString(problems);
}

// Names come from content: they stay inside their folder, and a missing file
// is named in the message.
TEST_F(AnimComponents, AssetNamesStayInTheirFolderAndMissingFilesAreNamed) {
  // A valid skeleton placed one level above the skeletons folder: if the name "../broken" were
  // simply joined to the path, it would load.
  write("broken.json", R"({"bones": [{"name": "root"}]})");
  struct Case {
    const char* kind;
    const char* name;
    const char* message;
  };
  // Refused names and missing files get different messages. The path "../animators/striker" leads
  // back to a real file and is still refused, because the form of the name decides and not where
  // it ends up.
  const Case cases[] = {
      {SkeletonData::kAssetKind, "../broken", "'../broken' is not a skeleton name"},
      {SkeletonData::kAssetKind, "..", "'..' is not a skeleton name"},
      {SkeletonData::kAssetKind, ".", "'.' is not a skeleton name"},
      {SkeletonData::kAssetKind, "", "'' is not a skeleton name"},
      {SkeletonData::kAssetKind, "a\\b", "'a\\b' is not a skeleton name"},
      {SkeletonData::kAssetKind, "leg", "unknown skeleton 'leg' (no file skeletons/leg.json)"},
      {AnimatorData::kAssetKind, "../animators/striker", "'../animators/striker' is not an animator name"},
      {AnimatorData::kAssetKind, "..", "'..' is not an animator name"},
      {AnimatorData::kAssetKind, "kicker", "unknown animator 'kicker' (no file animators/kicker.json)"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(engine().asset(c.kind, c.name, &error), nullptr) << c.kind << " " << c.name;
    EXPECT_EQ(error, c.message);
  }
  // Plain names must still load, or refusing everything would pass the loop above.
  EXPECT_NE(engine().asset(SkeletonData::kAssetKind, "arm"), nullptr);
  EXPECT_NE(engine().asset(AnimatorData::kAssetKind, "striker"), nullptr);
}

TEST_F(AnimComponents, AnimatorStatesPlayOnTheSkeletonPlayer) {
  ASSERT_TRUE(load(R"({"type": "SkeletonAnimation", "skeleton": "arm"}, {"type": "Animator", "controller": "striker"})"));
  auto* player = on<SkeletonAnimation>("Hero");
  auto* anim = on<AnimatorComponent>("Hero");
  // The start state's animation is playing right after loading, before any frame has run.
  EXPECT_EQ(player->state().current(0)->animation, "loop");
  anim->setTrigger("Go");
  engine().runFrames(1);
  EXPECT_EQ(anim->animator().currentState()->name, "Strike");
  // The state changed in the frame before; the player is looked at only after one more frame,
  // which gives it time to follow.
  engine().runFrames(1);
  EXPECT_EQ(player->state().current(0)->animation, "once");
  EXPECT_FALSE(player->state().current(0)->loop);
  // 40 frames are about 0.67 s, enough for the 0.5 s animation to finish, for its end to reach the
  // animator and for Idle to start its loop again.
  engine().runFrames(40);  // "once" lasts 0.5 s; then back to Idle
  EXPECT_EQ(anim->animator().currentState()->name, "Idle");
  EXPECT_EQ(player->state().current(0)->animation, "loop");
}

TEST_F(AnimComponents, AnimatorWithoutControllerHoldsParameters) {
  ASSERT_TRUE(load(R"({"type": "Animator"})"));
  auto* anim = on<AnimatorComponent>("Hero");
  anim->setBool("Crouch", true);
  anim->setFloat("vSpeed", -1.5f);
  // Frames without a controller must leave the parameters as they were set.
  engine().runFrames(2);
  EXPECT_TRUE(anim->getBool("Crouch"));
  EXPECT_FLOAT_EQ(anim->getFloat("vSpeed"), -1.5f);
}

TEST_F(AnimComponents, AnimatorStatesAreCheckedAgainstTheSkeleton) {
  // The file is valid by itself; the fault shows only when its controller is paired with a
  // skeleton that lacks the animation.
  write("animators/wrong.json", R"({"states": [{"name": "Fly", "animation": "Raje Fly"}]})");
  auto problems = check(R"({"type": "SkeletonAnimation", "skeleton": "arm"}, {"type": "Animator", "controller": "wrong"})");
  EXPECT_TRUE(mentions(problems, "controller 'wrong', state 'Fly' plays animation \"Raje Fly\", which skeleton 'arm' lacks"))
      << ::testing::PrintToString(problems);
}

TEST_F(AnimComponents, CopiesOfATemplateEachGetTheirOwnPlayer) {
  ASSERT_TRUE(load(R"({"type": "SkeletonAnimation", "skeleton": "arm", "animation": "loop"})"));
  // Cloned before the first frame, so the copy is made from an object that has not been stepped
  // yet.
  Object& copy = engine().clone(*engine().find("Hero"));
  engine().runFrames(6);
  auto* original = on<SkeletonAnimation>("Hero");
  auto* copied = copy.getComponent<SkeletonAnimation>();
  ASSERT_NE(copied, original);
  // Changes the copy alone; if the two shared one animation state, the original would switch to
  // "other" as well.
  copied->state().setAnimation(0, "other", false);
  EXPECT_EQ(original->state().current(0)->animation, "loop");
  EXPECT_EQ(copied->state().current(0)->animation, "other");
}
