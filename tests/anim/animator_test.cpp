/*
 * Tests the animator's state machine and the parser that loads it. A small fighter asset is parsed
 * for each fixture test; the tests set parameters, call update and look at the current state and
 * at the list of states the listener was told of. Further tests cover an animator with no asset, a
 * table of broken assets with the message each must give, and randomly damaged copies of the
 * fighter text. Update returns true when it took a transition, and most checks rest on that.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"

using namespace engine;

namespace {

// Ground defaults to true and Hits to zero, so the move to Fall stays shut until a test changes
// both. Strike has no condition for going back to Idle except the end of its animation. The damage
// test also uses this text as its starting point.
const char* kFighter = R"({
  "parameters": {"Ground": {"type": "bool", "default": true}, "Speed": "float", "Hits": "int", "Attack": "trigger"},
  "states": [{"name": "Idle", "animation": "Idle"},
             {"name": "Run", "animation": "Raje Run"},
             {"name": "Strike", "animation": "Raje Attack 1", "loop": false},
             {"name": "Fall", "animation": "Raje Jump2", "loop": false, "track": 1}],
  "start": "Idle",
  "transitions": [
    {"from": "Idle", "to": "Run", "when": [{"param": "Speed", "greater": 0.1}]},
    {"from": "Run", "to": "Idle", "when": [{"param": "Speed", "less": 0.1}]},
    {"from": "*", "to": "Strike", "when": [{"param": "Attack"}, {"param": "Ground", "is": true}]},
    {"from": "Strike", "to": "Idle", "afterEnd": true},
    {"from": "*", "to": "Fall", "when": [{"param": "Ground", "is": false}, {"param": "Hits", "greater": 2}]}
  ]
})";

std::shared_ptr<const AnimatorData> fighter() {
  auto r = parseAnimator(kFighter, "fighter.json");
  // EXPECT and not ASSERT, because a fatal assertion returns void and cannot be used in a function
  // that returns a value.
  EXPECT_TRUE(r) << r.error;
  return r.data;
}

class AnimatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    animator.setData(fighter());
    // Set after the data, and still told of the start state: the start test finds Idle in the list
    // without any update.
    animator.setStateListener([this](const AnimatorStateData& s) { entered.push_back(s.name); });
  }
  // Needs a current state, which the fighter asset provides through its start entry.
  const std::string& state() const { return animator.currentState()->name; }
  Animator animator;
  std::vector<std::string> entered;
};

}  // namespace

TEST(AnimatorParameters, HoldTypedValuesAndRefuseTypeChanges) {
  // With no asset, the first set call decides a parameter's type, and later calls of another type
  // are refused.
  Animator a;  // no asset: parameters appear when first set
  EXPECT_FALSE(a.hasStates());
  EXPECT_TRUE(a.setBool("Crouch", true));
  EXPECT_TRUE(a.setFloat("vSpeed", -2.5f));
  EXPECT_TRUE(a.setInteger("Lives", 3));
  EXPECT_TRUE(a.getBool("Crouch"));
  EXPECT_FLOAT_EQ(a.getFloat("vSpeed"), -2.5f);
  EXPECT_EQ(a.getInteger("Lives"), 3);
  EXPECT_FALSE(a.setFloat("Crouch", 1.0f));
  // The refused call above must leave the old value as well as the old type.
  EXPECT_TRUE(a.getBool("Crouch"));
  EXPECT_EQ(a.parameterType("Crouch"), AnimatorParamType::Bool);
  // Unknown names and the wrong getter read as nothing.
  EXPECT_FALSE(a.getBool("Ground"));
  // Lives holds the integer 3, but the float getter reads 0: values are not converted between
  // types.
  EXPECT_FLOAT_EQ(a.getFloat("Lives"), 0.0f);
  // The earlier getBool on this name must not have created it.
  EXPECT_FALSE(a.hasParameter("Ground"));
  EXPECT_TRUE(a.setTrigger("Jump"));
  EXPECT_TRUE(a.isTriggerSet("Jump"));
  EXPECT_TRUE(a.resetTrigger("Jump"));
  EXPECT_FALSE(a.isTriggerSet("Jump"));
  // With no states there is nothing to move between, whatever time passes.
  EXPECT_FALSE(a.update(1.0f));
}

TEST_F(AnimatorTest, StartsInTheStartStateWithTheAssetDefaults) {
  EXPECT_EQ(entered, (std::vector<std::string>{"Idle"}));
  EXPECT_TRUE(animator.getBool("Ground"));
  EXPECT_EQ(animator.parameterType("Attack"), AnimatorParamType::Trigger);
  EXPECT_FALSE(animator.setBool("Speed", true));  // declared a float
}

TEST_F(AnimatorTest, FloatConditionsMoveBetweenStates) {
  // Speed has no declared default and reads as 0, which is not above 0.1, so Idle stays.
  EXPECT_FALSE(animator.update(0.1f));
  animator.setFloat("Speed", 3.0f);
  EXPECT_TRUE(animator.update(0.1f));
  EXPECT_EQ(state(), "Run");
  // Time in the state starts from 0 on entry; the 0.1 s of the frame that made the move is not
  // credited to it.
  EXPECT_FLOAT_EQ(animator.stateTime(), 0.0f);
  animator.update(0.25f);
  EXPECT_FLOAT_EQ(animator.stateTime(), 0.25f);
  animator.setFloat("Speed", 0.0f);
  animator.update(0.1f);
  EXPECT_EQ(entered, (std::vector<std::string>{"Idle", "Run", "Idle"}));
}

TEST_F(AnimatorTest, TriggerIsConsumedOnlyWhenItsTransitionIsTaken) {
  animator.setBool("Ground", false);
  animator.setTrigger("Attack");
  // The condition on Attack holds but the one on Ground does not, and a trigger must survive a
  // transition that fails on another condition. Fall stays closed too, as Hits is 0.
  EXPECT_FALSE(animator.update(0.1f));  // not on the ground: the trigger waits
  EXPECT_TRUE(animator.isTriggerSet("Attack"));
  animator.setBool("Ground", true);
  EXPECT_TRUE(animator.update(0.1f));
  EXPECT_EQ(state(), "Strike");
  EXPECT_FALSE(animator.isTriggerSet("Attack"));
  // A "*" transition does not re-enter the state it would leave.
  animator.setTrigger("Attack");
  // Strike is already current, and its way back to Idle still waits for the animation's end, so
  // nothing moves.
  EXPECT_FALSE(animator.update(0.1f));
}

TEST_F(AnimatorTest, AfterEndWaitsForTheAnimationToFinish) {
  animator.setTrigger("Attack");
  animator.update(0.0f);
  ASSERT_EQ(state(), "Strike");
  // Time alone does not end an animation, since the animator does not know how long it lasts.
  // Whoever plays it must call notifyAnimationEnded, and the next update then takes the
  // transition, even with a step of 0.
  EXPECT_FALSE(animator.update(5.0f));
  animator.notifyAnimationEnded();
  EXPECT_TRUE(animator.update(0.0f));
  EXPECT_EQ(state(), "Idle");
}

TEST_F(AnimatorTest, IntConditionsAndStateData) {
  animator.setBool("Ground", false);
  animator.setInteger("Hits", 2);
  // The comparison is strict: 2 is not greater than 2, and 3 is the first value that passes.
  EXPECT_FALSE(animator.update(0.1f));
  animator.setInteger("Hits", 3);
  EXPECT_TRUE(animator.update(0.1f));
  const AnimatorStateData* s = animator.currentState();
  EXPECT_EQ(s->animation, "Raje Jump2");
  EXPECT_FALSE(s->loop);
  EXPECT_EQ(s->track, 1);
}

struct BadAnimator {
  const char* label;
  // A plain pointer: the text must outlive the table, as string literals do.
  const char* json;
  const char* message;
};

void PrintTo(const BadAnimator& c, std::ostream* os) { *os << c.label; }

class AnimatorBadAsset : public ::testing::TestWithParam<BadAnimator> {};

TEST_P(AnimatorBadAsset, IsRefusedWithAClearMessage) {
  auto r = parseAnimator(GetParam().json, "content/animators/bad.json");
  EXPECT_FALSE(r);
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // message begins with the file's path.
  EXPECT_EQ(r.error.rfind("content/animators/bad.json: ", 0), 0u) << r.error;
  EXPECT_NE(r.error.find(GetParam().message), std::string::npos) << r.error;
}

// A named constant because the case keeps only a pointer to the text, and a temporary would be
// gone when the test runs. The enclosing object counts as a level too: 1 + 100000 = 100001.
const std::string kDeepAnimator = R"({"states": )" + std::string(100000, '[') + std::string(100000, ']') + "}";

// Each text has one fault, and the expected part of the message names where it is. Positions count
// from zero, so the second of two equal states is "state 1". Which condition fields exist depends
// on the parameter's type, hence "greater" on a bool and "equals" on a float are unknown fields.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorBadAsset,
    ::testing::Values(
        BadAnimator{"NotJson", "{", "not valid JSON"},
        BadAnimator{"NestedTooDeep", kDeepAnimator.c_str(), "nested 100001 levels deep, more than the 200 allowed"},
        BadAnimator{"UnknownType", R"({"parameters": {"Speed": "double"}})",
                    "parameter \"Speed\": unknown parameter type \"double\""},
        BadAnimator{"TriggerDefault", R"({"parameters": {"Go": {"type": "trigger", "default": true}}})",
                    "a trigger has no default"},
        BadAnimator{"DuplicateState",
                    R"({"states": [{"name": "A", "animation": "x"}, {"name": "A", "animation": "y"}]})",
                    "state 1 (\"A\"): a second state with this name"},
        BadAnimator{"UnknownStart", R"({"states": [{"name": "A", "animation": "x"}], "start": "B"})",
                    "\"start\" names unknown state \"B\""},
        BadAnimator{"TransitionToNowhere",
                    R"({"parameters": {"Go": "trigger"}, "states": [{"name": "A", "animation": "x"}],
                        "transitions": [{"from": "A", "to": "C", "when": [{"param": "Go"}]}]})",
                    "transition 0: \"to\" names unknown state \"C\""},
        BadAnimator{"ConditionOnUnknownParam",
                    R"({"states": [{"name": "A", "animation": "x"}],
                        "transitions": [{"from": "*", "to": "A", "when": [{"param": "Go"}]}]})",
                    "transition 0, condition 0: unknown parameter \"Go\""},
        BadAnimator{"BoolWithComparison",
                    R"({"parameters": {"Ground": "bool"}, "states": [{"name": "A", "animation": "x"}],
                        "transitions": [{"from": "*", "to": "A", "when": [{"param": "Ground", "greater": 1}]}]})",
                    "unknown field \"greater\""},
        BadAnimator{"FloatEquals",
                    R"({"parameters": {"Speed": "float"}, "states": [{"name": "A", "animation": "x"}],
                        "transitions": [{"from": "*", "to": "A", "when": [{"param": "Speed", "equals": 1}]}]})",
                    "unknown field \"equals\""},
        BadAnimator{"ConditionlessTransition",
                    R"({"states": [{"name": "A", "animation": "x"}, {"name": "B", "animation": "y"}],
                        "transitions": [{"from": "A", "to": "B"}]})",
                    "would fire every frame"}),
    [](const ::testing::TestParamInfo<BadAnimator>& info) { return std::string(info.param.label); });

TEST(AnimatorLoad, DamagedFilesNeverCrashTheLoader) {
  const std::string good = kFighter;
  // A fixed seed makes every run damage the text the same way, so a failure can be repeated.
  // Unsigned arithmetic wraps by definition, which the generator relies on.
  uint32_t seed = 777;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  const char alphabet[] = "{}[]\",:0123456789.-* truefalsnul";
  for (int i = 0; i < 400; ++i) {
    std::string text = good;
    // One to three edits for each copy, every copy starting again from the good text.
    for (int e = 0, n = 1 + static_cast<int>(next() % 3); e < n; ++e) {
      const size_t at = next() % text.size();
      // Either overwrites one character or erases up to six. The alphabet's terminating zero is
      // left out, and erase stops at the end of the string by itself.
      if (next() % 2)
        text[at] = alphabet[next() % (sizeof(alphabet) - 1)];
      else
        text.erase(at, 1 + next() % 6);
      // Keeps the text from being empty, as the next edit takes a remainder by its size.
      if (text.empty()) text = "[";
    }
    auto r = parseAnimator(text, "m.json");
    if (r) {
      // Whatever loads must also run.
      Animator a(r.data);
      // The damage may have renamed or removed this trigger, so the result is not checked; the
      // calls only have to return.
      a.setTrigger("Attack");
      a.update(0.1f);
    } else {
      EXPECT_EQ(r.error.rfind("m.json: ", 0), 0u) << r.error;
    }
  }
}
