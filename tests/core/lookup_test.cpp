// Look-ups by type, the per-frame hook lists and each component's routines,
// checked against a full walk of the scenes after every kind of change:
// the kept lists must answer what walking everything would, in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/core_fixture.h"

using namespace engine;

namespace {

int g_nextSeq = 0;
std::vector<int> g_updates;
std::vector<int> g_lates;

// Something a component can be besides a Component, laid out after other
// bases so that it sits at an offset inside the object.
class Mover {
public:
  virtual ~Mover() = default;
  virtual int speed() const = 0;
  int moved = 0;
};

class Padding {
public:
  virtual ~Padding() = default;
  double pad[3] = {1, 2, 3};
};

// Made in creation order: `seq` is that order.
class Tracked : public Component {
public:
  int seq = g_nextSeq++;
  void onUpdate() override { g_updates.push_back(seq); }
  Routine ticking() {
    for (;;) {
      co_await nextFrame();
      ++ticks;
    }
  }
  Routine other() {
    for (;;) co_await nextFrame();
  }
  int ticks = 0;
};

// Only an after-frame hook: never in the frame-update list.
class LateOnly : public Component {
public:
  int seq = g_nextSeq++;
  void onLateUpdate() override { g_lates.push_back(seq); }
};

class Walker : public Component, public Mover {
public:
  int seq = g_nextSeq++;
  int speed() const override { return 1; }
};

class Flyer : public Padding, public Component, public Mover {
public:
  int seq = g_nextSeq++;
  int speed() const override { return 2; }
};

int seqOf(const Component* c) {
  if (auto* t = dynamic_cast<const Tracked*>(c)) return t->seq;
  if (auto* l = dynamic_cast<const LateOnly*>(c)) return l->seq;
  if (auto* w = dynamic_cast<const Walker*>(c)) return w->seq;
  if (auto* f = dynamic_cast<const Flyer*>(c)) return f->seq;
  return -1;
}

// What a walk over every object finds of T, active and not on its way out,
// in creation order.
template <class T>
std::vector<T*> walked(Engine& e) {
  std::vector<std::pair<int, T*>> found;
  e.forEachObject([&](Object& o) {
    if (!o.activeInHierarchy()) return;
    for (auto& c : o.components())
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested()) found.emplace_back(seqOf(c.get()), t);
  });
  std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<T*> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

// The sequence numbers of the components whose hook a frame must call.
template <class T>
std::vector<int> due(Engine& e) {
  std::vector<int> out;
  for (T* t : walked<T>(e))
    if (t->isActiveAndEnabled() && t->started()) out.push_back(t->seq);
  return out;
}

class LookupTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_updates.clear();
    g_lates.clear();
  }
  Engine e{testing_support::coreOptions()};
};

TEST_F(LookupTest, ByTypeInCreationOrderThroughEveryKindOfChange) {
  std::mt19937 rng(20);
  std::vector<Object*> objects;
  auto pick = [&]() -> Object* {
    std::vector<Object*> live;
    e.forEachObject([&](Object& o) {
      if (!o.destroyRequested()) live.push_back(&o);
    });
    return live.empty() ? nullptr : live[rng() % live.size()];
  };
  for (int step = 0; step < 400; ++step) {
    Object* o = pick();
    switch (rng() % 10) {
      case 0:
      case 1: e.createObject("root").addComponent<Tracked>(); break;
      case 2:
        if (o) e.createObject("child", o).addComponent<Tracked>();
        break;
      case 3:
        if (o) o->addComponent<LateOnly>();
        break;
      case 4:
        if (o) o->setActive(!o->activeSelf());
        break;
      case 5:
        if (o && !o->components().empty()) {
          Component& c = *o->components()[rng() % o->components().size()];
          c.setEnabled(!c.enabled());
        }
        break;
      case 6:
        if (o) e.destroy(o);
        break;
      case 7:
        if (o && !o->components().empty()) e.destroy(o->components()[0].get());
        break;
      case 8:
        if (Object* p = pick(); o && p) o->transform().setParent(rng() % 3 ? &p->transform() : nullptr);
        break;
      case 9: e.runFrames(1); break;
    }
    ASSERT_EQ(e.findObjectsOfType<Tracked>(), walked<Tracked>(e)) << "after step " << step;
    ASSERT_EQ(e.findObjectsOfType<LateOnly>(), walked<LateOnly>(e)) << "after step " << step;
    auto all = walked<Tracked>(e);
    ASSERT_EQ(e.findObjectOfType<Tracked>(), all.empty() ? nullptr : all.front());
  }
}

TEST_F(LookupTest, SwitchingOffAndOnKeepsAComponentsPlace) {
  auto& a = e.createObject("a");
  auto& ta = a.addComponent<Tracked>();
  auto& tb = e.createObject("b").addComponent<Tracked>();
  auto& tc = e.createObject("c").addComponent<Tracked>();
  e.runFrames(1);
  const std::vector<Tracked*> inOrder{&ta, &tb, &tc};
  struct Case {
    const char* what;
    void (*off)(Object&, Tracked&);
    void (*on)(Object&, Tracked&);
  };
  const Case cases[] = {
      {"object", [](Object& o, Tracked&) { o.setActive(false); }, [](Object& o, Tracked&) { o.setActive(true); }},
      {"component", [](Object&, Tracked& t) { t.setEnabled(false); }, [](Object&, Tracked& t) { t.setEnabled(true); }},
  };
  for (const Case& c : cases) {
    c.off(a, ta);
    e.runFrames(1);
    c.on(a, ta);
    EXPECT_EQ(e.findObjectsOfType<Tracked>(), inOrder) << c.what;
    g_updates.clear();
    e.runFrames(1);
    EXPECT_EQ(g_updates, (std::vector<int>{ta.seq, tb.seq, tc.seq})) << c.what;
  }
}

TEST_F(LookupTest, EachFrameHookCallsExactlyItsOwnersInCreationOrder) {
  std::mt19937 rng(7);
  for (int i = 0; i < 30; ++i) {
    auto& o = e.createObject("o");
    if (i % 3) o.addComponent<Tracked>();
    if (i % 4 == 0) o.addComponent<LateOnly>();
  }
  for (int round = 0; round < 40; ++round) {
    std::vector<Object*> live;
    e.forEachObject([&](Object& o) {
      if (!o.destroyRequested()) live.push_back(&o);
    });
    Object* o = live[rng() % live.size()];
    switch (rng() % 5) {
      case 0: o->setActive(!o->activeSelf()); break;
      case 1: e.destroy(o); break;
      case 2: e.createObject("n", rng() % 2 ? o : nullptr).addComponent<Tracked>(); break;
      case 3:
        if (!o->components().empty()) o->components()[0]->setEnabled(!o->components()[0]->enabled());
        break;
      case 4: o->addComponent<LateOnly>(); break;
    }
    e.runFrames(1);  // starts what is new and ends what was destroyed
    g_updates.clear();
    g_lates.clear();
    e.runFrames(1);
    ASSERT_EQ(g_updates, due<Tracked>(e)) << "round " << round;
    ASSERT_EQ(g_lates, due<LateOnly>(e)) << "round " << round;
  }
}

TEST_F(LookupTest, InterfacesAreFoundWhereverTheySitInTheObject) {
  auto& w = e.createObject("w").addComponent<Walker>();
  auto& f = e.createObject("f").addComponent<Flyer>();
  e.createObject("t").addComponent<Tracked>();
  // Asked twice: the second answer comes from what the first one learnt.
  for (int ask = 0; ask < 2; ++ask) {
    Mover* fromWalker = w.object().getComponent<Mover>();
    Mover* fromFlyer = f.object().getComponent<Mover>();
    ASSERT_EQ(fromWalker, static_cast<Mover*>(&w));
    ASSERT_EQ(fromFlyer, static_cast<Mover*>(&f));
    EXPECT_EQ(fromWalker->speed(), 1);
    EXPECT_EQ(fromFlyer->speed(), 2);
    EXPECT_EQ(e.find("t")->getComponent<Mover>(), nullptr);
    EXPECT_EQ(e.findObjectsOfType<Mover>(), (std::vector<Mover*>{&w, &f}));
    EXPECT_EQ(f.object().getComponent<Padding>(), static_cast<Padding*>(&f));
  }
}

// A list asked for late must still learn the classes met before it: those
// made, and those ended, after it was first asked for.
TEST_F(LookupTest, AListAskedForLateKnowsTheClassesMetBeforeIt) {
  std::vector<Object*> made;
  for (int i = 0; i < 6; ++i) {
    Object& o = e.createObject("o");
    if (i % 3 == 0) o.addComponent<Walker>();
    if (i % 3 == 1) o.addComponent<Flyer>();
    o.addComponent<Tracked>();
    made.push_back(&o);
  }
  e.runFrames(1);
  // The Tracked list exists before the Mover one: ending and making
  // components now must keep both right.
  ASSERT_EQ(e.findObjectsOfType<Tracked>(), walked<Tracked>(e));
  e.destroy(made[0]);
  e.runFrames(1);
  ASSERT_EQ(e.findObjectsOfType<Mover>(), walked<Mover>(e));
  e.destroy(made[1]);
  e.destroy(made[3]->getComponent<Walker>());
  e.createObject("late").addComponent<Walker>();
  e.createObject("later").addComponent<Flyer>();
  e.runFrames(1);
  EXPECT_EQ(e.findObjectsOfType<Mover>(), walked<Mover>(e));
  EXPECT_EQ(e.findObjectsOfType<Tracked>(), walked<Tracked>(e));
  EXPECT_EQ(e.findObjectsOfType<Mover>().size(), 3u);
}

// A frame hook calls the class's own override whichever way the component
// was made: in code as its class, handed over already made (its class not
// told), or inheriting the hook from a class between it and Component.
class Stepper : public Component {
public:
  std::string* log = nullptr;
  void onUpdate() override { *log += 'S'; }
  void onLateUpdate() override { *log += 's'; }
};
class FasterStepper : public Stepper {
public:
  void onUpdate() override { *log += 'F'; }
};
class QuietStepper : public Stepper {};

TEST_F(LookupTest, FrameHooksCallTheClassesOwnOverride) {
  std::string log;
  e.createObject("a").addComponent<FasterStepper>().log = &log;
  auto& given = e.createObject("b").addComponent(std::make_unique<FasterStepper>());
  static_cast<FasterStepper&>(given).log = &log;
  e.createObject("c").addComponent<QuietStepper>().log = &log;
  auto& asBase = e.createObject("d").addComponent(std::unique_ptr<Stepper>(new QuietStepper));
  static_cast<Stepper&>(asBase).log = &log;
  e.runFrames(1);
  EXPECT_EQ(log, "FFSSssss");
}

TEST_F(LookupTest, RoutinesBelongToTheirOwnComponentOnly) {
  auto& a = e.createObject("a").addComponent<Tracked>();
  auto& b = e.createObject("b").addComponent<Tracked>();
  auto& c = e.createObject("c").addComponent<Tracked>();
  for (Tracked* t : {&a, &b, &c}) {
    t->startRoutine(t->ticking(), "ticking");
    t->startRoutine(t->other(), "other");
  }
  e.runFrames(2);
  EXPECT_EQ(a.runningRoutines(), 2);
  b.stopRoutine("other");
  EXPECT_EQ(b.runningRoutines(), 1);
  EXPECT_EQ(a.runningRoutines(), 2);
  e.destroy(&a.object());
  e.runFrames(1);
  EXPECT_EQ(b.runningRoutines(), 1);
  EXPECT_EQ(c.runningRoutines(), 2);
  c.stopAllRoutines();
  EXPECT_EQ(c.runningRoutines(), 0);
  int bTicks = b.ticks, cTicks = c.ticks;
  // Made after the others ended (perhaps where one of them lived): nothing of theirs is its.
  auto& d = e.createObject("d").addComponent<Tracked>();
  EXPECT_EQ(d.runningRoutines(), 0);
  d.startRoutine(d.ticking(), "ticking");
  e.runFrames(3);
  EXPECT_EQ(d.runningRoutines(), 1);
  EXPECT_EQ(d.ticks, 3);
  EXPECT_EQ(b.ticks, bTicks + 3);
  EXPECT_EQ(c.ticks, cTicks);
}

}  // namespace
