// Scene objects, copies, handles, finding, scenes and their loading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "support/core_fixture.h"

using namespace engine;

namespace {

// A small component, Probe, carries a label, a number and a handle to another object through the
// engine's main paths: transforms, activation, cloning, templates, scene loading and engine
// lifetime. Each test builds its own Engine from the shared core options. Removals and scene
// switches are put off to the end of a frame, so a frame is run between asking for one and
// checking its result. The last tests turn to file-wide variables that go back to their starting
// values as engines come and go.
class Probe : public Component {
public:
  std::string label;
  Handle<Object> partner;
  int count = 0;
  int created = 0;
  void onCreate() override { ++created; }
};
// created is not among the registered fields; it tells how often onCreate ran on this very
// instance, also when that is a copy.
static Registration<Probe> reg("CoreProbe", [](auto& t) {
  t.field("label", &Probe::label).field("partner", &Probe::partner).field("count", &Probe::count);
});

TEST(Transform, HierarchyAndAxes) {
  Engine e(testing_support::coreOptions());
  auto& parent = e.createObject("p");
  auto& child = e.createObject("c", &parent);
  parent.transform().setPosition({10, 0, 0});
  parent.transform().setLocalRotation(Quat::euler({0, 0, 90}));
  parent.transform().setLocalScale({2, 2, 2});
  child.transform().setLocalPosition({1, 0, 0});
  // The parent's scale applies first, then its rotation, then its position: (1,0,0) becomes
  // (2,0,0), turned by 90 degrees (0,2,0), and moved (10,2,0).
  Vec3 p = child.transform().position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  Vec3 r = child.transform().right();
  EXPECT_NEAR(r.x, 0, 1e-5);
  EXPECT_NEAR(r.y, 1, 1e-5);
  // Translating in own axes follows the rotation; in world axes it does not.
  child.transform().translate({1, 0, 0}, Space::Self);
  // The step of 1 is not stretched by the parent's scale of 2: y goes from 2 to 3, not to 4.
  EXPECT_NEAR(child.transform().position().y, 3, 1e-4);
  child.transform().translate({1, 0, 0}, Space::World);
  EXPECT_NEAR(child.transform().position().x, 11, 1e-4);
  // Reparenting keeps the world placement.
  Vec3 before = child.transform().position();
  child.transform().setParent(nullptr);
  EXPECT_NEAR((child.transform().position() - before).length(), 0, 1e-4);
  // With no parent left to supply it, the parent's scale of 2 has to move into the local scale.
  EXPECT_NEAR(child.transform().localScale().x, 2, 1e-4);
  // Rotating about z in world space.
  auto& o = e.createObject("o");
  o.transform().rotate({0, 0, 30}, Space::World);
  o.transform().rotate({0, 0, 15}, Space::Self);
  EXPECT_NEAR(o.transform().eulerAngles().z, 45, 1e-3);
  EXPECT_NEAR(o.transform().up().x, -std::sin(45 * kDegToRad), 1e-5);
}

// A root's move in its own axes lands bit for bit where turning the step by
// its rotation and adding it puts it, for every kind of step and rotation:
// signed zeros, the smallest and largest numbers, infinities and not-numbers,
// no turn at all and turns that only look like none.
TEST(Transform, AMoveInOwnAxesLandsExactlyWhereTheTurnedStepDoes) {
  Engine e(testing_support::coreOptions());
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float parts[] = {0.0f, -0.0f, 1.0f, -2.5f, 1e-40f, -1e-40f, 3e38f, -3e38f, 0.1f, inf, -inf, nan};
  const Vec3 starts[] = {{0, 0, 0}, {-0.0f, -0.0f, -0.0f}, {5, -0.0f, 0}, {-3e38f, 1e-40f, 2}};
  const Quat turns[] = {{}, {-0.0f, 0, 0, 1}, {0, 0, -0.0f, 1}, Quat::euler({0, 0, 90}), Quat::euler({10, 20, 30})};
  auto& o = e.createObject("o");
  int checked = 0;
  for (const Quat& q : turns)
    for (const Vec3& start : starts)
      for (float x : parts)
        for (float y : parts)
          for (float z : {0.0f, -0.0f, 7.0f, nan}) {
            const Vec3 step{x, y, z};
            o.transform().setLocalRotation(q);
            o.transform().setLocalPosition(start);
            // Read back after setting, so that the expected value is worked out from the rotation
            // the transform really holds, whatever setting it may do to the numbers.
            const Quat held = o.transform().localRotation();
            const Vec3 want = start + held * step;
            const uint64_t version = o.transform().version();
            o.transform().translate(step);
            const Vec3 got = o.transform().localPosition();
            // Bytes are compared because == would call 0 and -0 equal and would fail a not-number
            // that matches itself.
            ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                << "step " << x << " " << y << " " << z << " from " << start.x << " " << start.y << " " << start.z
                << " turned by " << held.x << " " << held.y << " " << held.z << " " << held.w;
            ASSERT_EQ(o.transform().version(), version + 1);
            ++checked;
          }
  // Five turns, four starts, twelve values each for x and y and four for z make 11520
  // combinations; the count shows that none was skipped.
  EXPECT_EQ(checked, 5 * 4 * 12 * 12 * 4);
}

TEST(Objects, ActiveInHierarchy) {
  Engine e(testing_support::coreOptions());
  auto& a = e.createObject("a");
  auto& b = e.createObject("b", &a);
  auto& probe = b.addComponent<Probe>();
  a.setActive(false);
  // A parent's inactivity leaves the child's own flag alone but hides the child, and its
  // components, from the searches by name and type.
  EXPECT_TRUE(b.activeSelf());
  EXPECT_FALSE(b.activeInHierarchy());
  EXPECT_EQ(e.find("b"), nullptr);
  EXPECT_EQ(e.findObjectOfType<Probe>(), nullptr);
  a.setActive(true);
  EXPECT_EQ(e.find("b"), &b);
  EXPECT_EQ(e.find("a/b"), &b);
  EXPECT_EQ(e.findObjectOfType<Probe>(), &probe);
  EXPECT_EQ(probe.created, 1);  // created once
}

TEST(Objects, CreationWaitsForTheFirstActivation) {
  Engine e(testing_support::coreOptions());
  auto& a = e.createObject("a");
  a.setActive(false);
  auto& p = a.addComponent<Probe>();
  EXPECT_EQ(p.created, 0);
  a.setActive(true);
  EXPECT_EQ(p.created, 1);
  a.setActive(false);
  a.setActive(true);
  EXPECT_EQ(p.created, 1);
}

TEST(Objects, CopiesRemapInnerReferencesAndKeepOuterOnes) {
  Engine e(testing_support::coreOptions());
  auto& outside = e.createObject("outside");
  auto& root = e.createObject("root");
  auto& tip = e.createObject("tip", &root);
  root.setTag("Enemy");
  auto& p = root.addComponent<Probe>();
  // This reference points inside the tree being copied, while the one set on tip below points
  // outside it; the clone must treat them differently.
  p.partner.reset(&tip);
  p.count = 7;
  auto& q = tip.addComponent<Probe>();
  q.partner.reset(&outside);

  Object& copy = e.clone(root, {5, 0, 0}, Quat::euler({0, 0, 90}));
  EXPECT_EQ(copy.name(), "root(Clone)");
  EXPECT_EQ(copy.tag(), "Enemy");
  EXPECT_NEAR(copy.transform().position().x, 5, 1e-5);
  auto* cp = copy.getComponent<Probe>();
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(cp->count, 7);
  ASSERT_EQ(copy.transform().childCount(), 1);
  Object& copyTip = copy.transform().child(0)->object();
  EXPECT_EQ(cp->partner.get(), &copyTip);  // remapped into the copy
  EXPECT_EQ(copyTip.getComponent<Probe>()->partner.get(), &outside);  // kept
  EXPECT_EQ(cp->created, 1);

  // Handles read empty once the target is really gone (end of frame).
  Handle<Probe> h(cp);
  // This handle watches a child: destroying the copy's root has to take the tip with it, and both
  // go at the end of the frame rather than at the call.
  Handle<Object> ho(&copyTip);
  e.destroy(&copy);
  EXPECT_TRUE(h);
  e.runFrames(1);
  EXPECT_FALSE(h);
  EXPECT_FALSE(ho);
  EXPECT_EQ(h.get(), nullptr);
}

TEST(Objects, TemplatesAreCopiedWithCloneNames) {
  Engine e(testing_support::coreOptions());
  Object* b = e.instantiate("Bullet", {1, 1, 0}, Quat{});
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->name(), "Bullet(Clone)");
  EXPECT_EQ(b->tag(), "Enemy");
  auto* p = b->getComponent<Probe>();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->partner.get(), nullptr);
  EXPECT_EQ(p->partner->name(), "Tip");
  EXPECT_EQ(p->partner->parent(), b);
  EXPECT_NEAR(p->partner->transform().position().x, 1.5f, 1e-5);
  EXPECT_EQ(e.instantiate("NoSuchTemplate", {}, Quat{}), nullptr);
  EXPECT_TRUE(Log::contains("NoSuchTemplate"));
}

TEST(Objects, FindByTypeNameAndTag) {
  Engine e(testing_support::coreOptions());
  ASSERT_TRUE(e.loadScene("First"));
  // The scene takes effect when this frame ends, so nothing of it is looked up before.
  e.runFrames(1);
  EXPECT_EQ(e.activeScene().name(), "First");
  EXPECT_EQ(e.activeScene().buildIndex(), 0);
  Object* player = e.findWithTag("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->name(), "Player");
  EXPECT_EQ(player->layer(), 2);
  EXPECT_EQ(e.find("Player/Feet")->transform().position(), (Vec3{1, 1, 0}));
  auto probes = e.findObjectsOfType<Probe>();
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_EQ(probes[0]->label, "keeper");
  EXPECT_EQ(probes[1]->partner.get(), e.find("Keeper"));
  EXPECT_EQ(probes[1]->count, 3);
}

TEST(Scenes, SwitchAtTheEndOfTheFrameAndSurvivors) {
  Engine e(testing_support::coreOptions());
  e.loadScene(0);
  e.runFrames(1);
  Object* keeper = e.find("Keeper");
  ASSERT_NE(keeper, nullptr);
  e.dontDestroyOnLoad(*keeper);
  Handle<Object> player(e.find("Player"));
  e.setTimeScale(1.09f);
  ASSERT_TRUE(e.loadScene("Second"));
  EXPECT_TRUE(player);  // still there until the frame ends
  e.runFrames(1);
  EXPECT_FALSE(player);
  EXPECT_EQ(e.activeScene().name(), "Second");
  EXPECT_EQ(e.activeScene().buildIndex(), 1);
  EXPECT_NE(e.find("Keeper"), nullptr);
  EXPECT_NE(e.find("Only"), nullptr);
  EXPECT_FLOAT_EQ(e.timeScale(), 1.09f);  // the scale stays in force
}

TEST(Scenes, UnknownSceneIsRefusedAndTheGameGoesOn) {
  Engine e(testing_support::coreOptions());
  e.loadScene("First");
  e.runFrames(1);
  // Cleared so that the message found next can come from this refusal alone.
  Log::clear();
  EXPECT_FALSE(e.loadScene("Level1.4"));
  EXPECT_TRUE(Log::contains("Scene 'Level1.4' cannot be loaded"));
  // Unlike loadScene, the background form answers a bad name with an operation object that is
  // already marked as failed, not with null.
  auto op = e.loadSceneAsync("Level1.4");
  ASSERT_NE(op, nullptr);
  EXPECT_TRUE(op->failed());
  e.runFrames(2);
  EXPECT_EQ(e.activeScene().name(), "First");
  EXPECT_FALSE(e.loadScene(99));
}

TEST(Scenes, BackgroundLoadSpreadsOverFramesWithProgress) {
  Engine e(testing_support::coreOptions());
  e.loadScene("First");
  e.runFrames(1);
  e.objectsPerLoadFrame = 40;
  auto op = e.loadSceneAsync("Big");  // 10 groups of 20 objects
  ASSERT_FALSE(op->failed());
  // A second request while loading is ignored: the first wins.
  auto second = e.loadSceneAsync("Second");
  EXPECT_TRUE(second->failed());
  EXPECT_TRUE(Log::contains("already under way"));
  std::vector<float> progress;
  int frames = 0;
  // The bound ends the loop if the load never finishes; the check on isDone below then fails.
  while (!op->isDone() && frames < 100) {
    e.runFrames(1);
    ++frames;
    progress.push_back(op->progress());
    if (!op->isDone()) {
      EXPECT_EQ(e.activeScene().name(), "First");
    }
  }
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed());
  // Ten groups of 20 are 200 objects, and at 40 objects a frame that takes at least 5 frames.
  EXPECT_GE(frames, 5);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  // After two frames at most 80 of the 200 objects are made, so the progress must still be short
  // of its last stretch.
  EXPECT_LT(progress[1], 0.9f);
  EXPECT_EQ(e.activeScene().name(), "Big");
  EXPECT_EQ(e.findObjectsOfType<Probe>().size(), 190u);
}

}  // namespace

// ---- one engine per run, no global one -----------------------------------------

namespace {

int gRunCounter = 5;
// PerEngine is bound to the variable while it still holds 5, and that is the value the tests below
// see restored, so this line has to come after the variable it names.
const engine::PerEngine kRunCounterReset(gRunCounter);
Object* gLastMade = nullptr;
const engine::PerEngine kLastMadeReset(gLastMade);

TEST(PerEngine, TheGamesStaticsStartAfreshWithAnEngineAndAreClearedByTheLast) {
  gRunCounter = 9;
  {
    Engine e(testing_support::coreOptions());
    EXPECT_EQ(gRunCounter, 5) << "left from an earlier run";
    gRunCounter = 7;
    gLastMade = &e.createObject("made");
    {
      // A second engine beside the first leaves the running one's values alone.
      Engine nested(testing_support::coreOptions());
      EXPECT_EQ(gRunCounter, 7);
    }
    // The end of the nested engine changes nothing either, since the outer one is still alive; the
    // values go back when the last engine is gone.
    EXPECT_EQ(gRunCounter, 7);
    EXPECT_NE(gLastMade, nullptr);
  }
  EXPECT_EQ(gRunCounter, 5);
  EXPECT_EQ(gLastMade, nullptr) << "points into an engine that is gone";
}

TEST(PerEngine, AComponentReachesTheEngineOfItsObjectWhileBeingCopiedOrBuilt) {
  Engine a(testing_support::coreOptions());
  Engine b(testing_support::coreOptions());  // the last made, and so the global one
  Object& original = a.createObject("original");
  original.addComponent<Probe>();
  auto copy = a.copyDetached(original);
  ASSERT_NE(copy->getComponent<Probe>(), nullptr);
  // b was made later, so a lookup through the global engine would give b here; the detached copy
  // has to lead back to a.
  EXPECT_EQ(&copy->getComponent<Probe>()->engine(), &a);
  // A tree made by hand for no engine says so rather than reaching some other one.
  Object loose("loose");
  Probe& p = loose.addComponent<Probe>();
  EXPECT_THROW(p.engine(), std::logic_error);
}

}  // namespace
