// The bows and arrows: where a press aims each bow, how the draw becomes
// speed, the single bow's limits, arrows turning nose-first and sticking,
// the reload pauses, the triple fan and the multiple volley, the quiver, and
// the safety of a short pool, a switched-off bow and a target that leaves.
#include <gtest/gtest.h>

#include <cmath>

#include "archery/BowSelector.h"
#include "archery_fixture.h"

namespace archery_test {
namespace {

// Checks the bows end to end: a test sets up a pool first, then a bow, steps a frame so the bow
// can load, and plays a finger press whose release launches the arrows. Launched arrows hang under
// the fixture's arrows parent, which is how flying() finds them, while loaded ones stay on the bow
// and stuck ones move under their target. The parameterised tests reach differing bow classes
// through one set of callbacks, and the rest use the concrete class. Time passes only through
// frames() and seconds(), so the waits are counted in sixtieths of a second.
enum class Kind { Single, Multiple, Triple, Old };
// What a test reads of a bow, whichever member of the family it is.
struct BowView {
  // Null in a default-made view, whose callbacks are empty too; object() must not be called on
  // such a view.
  engine::Component* bow = nullptr;
  std::function<bool()> prepared;
  std::function<int()> loaded;
  // Gives a reference, so a test can read the live count after a reload rather than a copy taken
  // when the view was made.
  std::function<int&()> quiver;
  Object& object() const { return bow->object(); }
};

class Bows : public RangeFixture {
protected:
  // The callbacks capture the bow by reference, so a view is good only while the engine that owns
  // the bow is alive. The last one spells out its int& return type because a lambda would
  // otherwise return the count by value, which cannot serve as a reference to the bow's own field.
  template <class B>
  BowView view(B& b) {
    return {&b, [&b] { return b.ArrowPrepared(); }, [&b] { return b.LoadedArrows(); }, [&b]() -> int& { return b.arrows; }};
  }
  // The switch turns a run-time kind into a compile-time bow class, since makeBow is a template. A
  // new Kind needs a case here, and one in volley() if it loads more than one arrow.
  BowView make(Kind k, int quiver = 100) {
    switch (k) {
      case Kind::Single: return view(makeBow<SingleArrow>({-4, 0, 0}, quiver));
      case Kind::Multiple: return view(makeBow<MultipleArrow>({-4, 0, 0}, quiver));
      case Kind::Triple: return view(makeBow<TripleArrow>({-4, 0, 0}, quiver));
      case Kind::Old: return view(makeBow<BowArrow>({-4, 0, 0}, quiver));
    }
    // Reached only by a value outside the enumeration; calling a callback of this empty view would
    // throw std::bad_function_call.
    return {};
  }
  // How many arrows the bow loads at once, which is also what one reload takes from the quiver.
  static int volley(Kind k) { return k == Kind::Multiple || k == Kind::Triple ? 3 : 1; }
  // The finger that aims a bow at (-4, 0) at `degrees` with `distance` of draw.
  static Vec2 finger(float degrees, float distance = 3) {
    // The bow points away from the finger, so the finger lies on the opposite side of the bow from
    // the shot. For 30 degrees and 3 units the offset is (-2.6, -1.5), which puts the finger at
    // (-6.6, -1.5), below and to the left.
    float a = degrees * engine::kDegToRad;
    return Vec2{-4, 0} - Vec2{std::cos(a), std::sin(a)} * distance;
  }
  // Ignores z and gives -180 to 180 degrees, so angles near the two ends must not be compared as
  // plain numbers.
  static float degreesOf(Vec3 v) { return std::atan2(v.y, v.x) * engine::kRadToDeg; }
};

// ---- aiming zones

struct ZoneCase {
  // Becomes the test's name suffix, so it must be unique within the suite and hold just letters,
  // digits and underscores.
  const char* name;
  Kind kind;
  Vec2 px;  // window pixels, top-left origin, of a 1280x720 screen
  bool aims;
};
// Lets the test framework print the case by its name instead of dumping its bytes.
void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

class AimZones : public Bows, public ::testing::WithParamInterface<ZoneCase> {};

// The same press is judged twice: while held, by whether the bow is prepared, and after the
// release, by what has flown. A press outside the zone must leave both the air empty and the bow
// loaded.
TEST_P(AimZones, OnlyAPressInTheBowsZoneAimsAndShoots) {
  const ZoneCase& c = GetParam();
  makeArrowPool();
  BowView bow = make(c.kind);
  frames(1);
  ASSERT_EQ(bow.loaded(), volley(c.kind));
  input().pressPointer(c.px);
  frames(2);
  EXPECT_EQ(bow.prepared(), c.aims);
  input().releasePointer();
  // Long enough for the multiple bow, whose second and third arrows leave about 0.1 and 0.2
  // seconds after the first. Arrows loaded again in this time are on the bow, so flying() does not
  // count them.
  seconds(0.3f);
  EXPECT_EQ(flying().size(), c.aims ? static_cast<size_t>(volley(c.kind)) : 0u);
  if (!c.aims) {
    EXPECT_EQ(bow.loaded(), volley(c.kind)) << "the loaded volley stays on the bow";
  }
}

// The pairs straddle the borders. Half of 1280 is 640, so column 639 aims and 640 does not. A
// fifth of 720 is 144, and row 577 is 143 from the bottom while row 575 is 145. The older bow's
// third ends at 426, that column excluded, although 1280 / 3 is 426.67.
INSTANTIATE_TEST_SUITE_P(
    Presses, AimZones,
    ::testing::Values(ZoneCase{"single_left_middle", Kind::Single, {100, 300}, true},
                      ZoneCase{"single_right_half", Kind::Single, {700, 300}, false},
                      ZoneCase{"single_last_left_column", Kind::Single, {639, 300}, true},
                      ZoneCase{"single_first_right_column", Kind::Single, {640, 300}, false},
                      ZoneCase{"single_bottom_fifth", Kind::Single, {100, 577}, false},
                      ZoneCase{"single_just_above_fifth", Kind::Single, {100, 575}, true},
                      ZoneCase{"multiple_left_middle", Kind::Multiple, {300, 200}, true},
                      ZoneCase{"multiple_bottom_fifth", Kind::Multiple, {300, 650}, false},
                      ZoneCase{"triple_left_middle", Kind::Triple, {500, 300}, true},
                      ZoneCase{"triple_right_half", Kind::Triple, {900, 100}, false},
                      ZoneCase{"old_left_third", Kind::Old, {100, 300}, true},
                      ZoneCase{"old_bottom_is_fine", Kind::Old, {100, 650}, true},
                      ZoneCase{"old_last_column_of_third", Kind::Old, {425, 300}, true},
                      ZoneCase{"old_past_the_third", Kind::Old, {426, 300}, false},
                      ZoneCase{"old_left_half_not_third", Kind::Old, {500, 300}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Tests the zone function alone, without an engine, on a second width. Here y counts from the
// bottom, unlike the window pixels above.
TEST(AimZone, ScreenPointsByZone) {
  using archery::AimZone;
  using archery::inAimZone;
  struct Case {
    AimZone zone;
    Vec2 s;  // origin bottom-left
    // Borders belong to the outside: at 800x720, y = 144 (a fifth) and x = 400 (half) are both
    // out. The third is cut at 266, not 266.67, so 265.9 is in and 266 is out.
    bool in;
  } cases[] = {
      {AimZone::LeftHalfAboveFifth, {0, 145}, true},   {AimZone::LeftHalfAboveFifth, {0, 144}, false},
      {AimZone::LeftHalfAboveFifth, {399, 700}, true}, {AimZone::LeftHalfAboveFifth, {400, 700}, false},
      {AimZone::LeftThird, {265.9f, 0}, true},         {AimZone::LeftThird, {266, 700}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(inAimZone(c.zone, c.s, 800, 720), c.in) << c.s.x << "," << c.s.y;
}

// ---- draw and speed

TEST(DrawLength, GrowsWithTheFingersDistanceUpToThreeUnits) {
  // Length is the distance divided by 3 and capped at 1, whatever the direction: 2.4 gives 0.8,
  // and (3, 4) is 5 units away and still gives 1.
  struct Case {
    Vec2 d;
    float length;
  } cases[] = {{{0, 0}, 0}, {{1.5f, 0}, 0.5f}, {{0, -2.4f}, 0.8f}, {{3, 0}, 1}, {{3, 4}, 1}, {{-9, 0}, 1}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(archery::drawLength(c.d), c.length) << c.d.x << "," << c.d.y;
}

struct SpeedCase {
  const char* name;
  float degrees, distance;
  // Expected speed is 25 times the draw length, so 1.5 units of distance give 0.5 and then 12.5,
  // while 4 units are capped at 1 and give 25.
  float speed;
};
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }
class LaunchSpeed : public Bows, public ::testing::WithParamInterface<SpeedCase> {};

// Follows one draw from the finger to the string, the arrow and the launch, so a failure shows at
// which stage the length was lost.
TEST_P(LaunchSpeed, TheDrawSetsTheSpeedOfTheShot) {
  const SpeedCase& c = GetParam();
  makeArrowPool();
  auto& bow = makeBow<TripleArrow>();
  frames(1);
  input().pressPointer(pixelOf(finger(c.degrees, c.distance)));
  frames(2);
  EXPECT_NEAR(bow.Length(), c.speed / 25, 0.02f);
  // The string's middle rests at x = -0.44 and moves back by the draw length, so a full draw puts
  // it at -1.44.
  EXPECT_NEAR(bow.StringPullout().x, -(bow.Length() + 0.44f), 1e-4f) << "the string is drawn back as far";
  // Taken before the release, because the shot takes the arrow off the bow; the same pointer is
  // then used to read its velocity.
  Object* a = bow.LoadedArrow(1);
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(a->transform().localPosition().x, -0.55f - bow.Length(), 1e-3f) << "and the arrows with it";
  input().releasePointer();
  frames(1);
  ASSERT_EQ(flying().size(), 3u);
  // Read after a frame of stepping, so the tolerance is wider than those for the draw.
  EXPECT_NEAR(a->getComponent<engine::Body3D>()->velocity().length(), c.speed, 0.3f);
  EXPECT_EQ(bow.StringPullout(), (Vec3{-0.44f, -0.06f, 0})) << "the string rests after the shot";
}

INSTANTIATE_TEST_SUITE_P(Fingers, LaunchSpeed,
                         ::testing::Values(SpeedCase{"a_little", -90, 0.3f, 2.5f}, SpeedCase{"half_way", 0, 1.5f, 12.5f},
                                           SpeedCase{"full_draw", 0, 3, 25}, SpeedCase{"beyond_full", -45, 4, 25}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the bows' angles

TEST_F(Bows, TheSingleBowTurnsAwayFromTheFingerWithinItsLimitsTheOthersFreely) {
  struct Case {
    Vec2 fingerOffset;
    // The single bow is held between -60 and 30 degrees. A finger at (0, 2) asks for -90 and gets
    // -60, and one at (2, 0) asks for 180 and gets 30; the last two rows lie within the limits, so
    // both bows agree.
    float single, free;  // the bow's angle in degrees
  } cases[] = {
      {{0, 2}, -60, -90},     // above the bow: it would point straight down
      {{2, 0}, 30, 180},      // to its right: it would point back
      {{-2, -1}, 26.57f, 26.57f},
      {{-2, 2}, -45, -45},
  };
  // The pool may grow because the two rounds shoot 4 single arrows and 4 volleys of three in quick
  // succession.
  makeArrowPool(12, true);
  auto& single = makeBow<SingleArrow>({-4, 0, 0});
  frames(1);
  for (int round = 0; round < 2; ++round) {
    engine::Component* bow = &single;
    if (round == 1) {
      // The first bow is switched off so that it does not answer the same presses and take part in
      // the second round.
      single.object().setActive(false);
      bow = &makeBow<MultipleArrow>({-4, 0, 0});
      frames(1);
    }
    for (const Case& c : cases) {
      input().pressPointer(pixelOf(Vec2{-4, 0} + c.fingerOffset));
      frames(2);
      input().releasePointer();
      frames(1);
      // The direction is compared by cosine and sine, not by angle, because 180 and -180 degrees
      // are the same heading.
      Vec3 r = bow->transform().right();
      float a = (round == 0 ? c.single : c.free) * engine::kDegToRad;
      EXPECT_NEAR(r.x, std::cos(a), 3e-3f) << bow->typeName() << " finger " << c.fingerOffset.x << "," << c.fingerOffset.y;
      EXPECT_NEAR(r.y, std::sin(a), 3e-3f) << bow->typeName() << " finger " << c.fingerOffset.x << "," << c.fingerOffset.y;
      // Longer than the reload pause of either bow, 0.25 and 0.3 seconds, so the next row starts
      // with a loaded bow.
      seconds(0.5f);
    }
  }
}

// ---- arrows in flight

TEST_F(Bows, AFlyingArrowTurnsNoseFirstAlongItsFlight) {
  makeArrowPool();
  makeBow<SingleArrow>();
  frames(1);
  shootFrom(finger(30));
  ASSERT_EQ(flying().size(), 1u);
  Object* a = flying()[0];
  auto* body = a->getComponent<engine::Body3D>();
  frames(1);
  // Kept from just after the launch to show later that the arrow really turned; without it, an
  // arrow flying dead straight would also pass the loop.
  Vec3 first = a->transform().right();
  EXPECT_NEAR(degreesOf(first), 30, 0.5f) << "it leaves along the bow";
  for (int i = 0; i < 40; ++i) {
    frames(1);
    Vec3 v = body->velocity().normalized();
    // A dot product of 0.999 allows about 2.6 degrees between nose and flight, and the 0.99 below
    // asks for a turn of at least about 8 degrees.
    EXPECT_GT(a->transform().right().dot(v), 0.999f) << "frame " << i;
  }
  EXPECT_LT(a->transform().right().dot(first), 0.99f) << "it dipped as it fell";
  EXPECT_LT(a->transform().right().y, first.y);
}

TEST_F(Bows, AnArrowStrikingATargetSticksInItAndKnocksItLoose) {
  makeArrowPool();
  makeBow<SingleArrow>();
  Object* target = hangTarget({3, 0, 0});
  ASSERT_NE(target, nullptr);
  frames(1);
  shootFrom(finger(0));
  // Looked up before the hit, since a stuck arrow is no longer a child of the arrows parent and
  // flying() would miss it.
  Object* a = flying().at(0);
  // The target is 7 units away and the full draw gives 25 units a second, so the arrow arrives
  // after about 0.28 seconds.
  seconds(0.6f);
  EXPECT_EQ(a->parent(), target) << "stuck in the target";
  auto* rotate = a->getComponent<RotateArrow>();
  EXPECT_TRUE(rotate->CollisionOccurred());
  EXPECT_TRUE(a->getComponent<engine::Body3D>()->isKinematic());
  EXPECT_FALSE(target->getComponent<engine::Body3D>()->isKinematic()) << "knocked loose";
  EXPECT_TRUE(target->getComponent<Target>()->KnockedLoose());
  float y = target->transform().position().y;
  // The local position is relative to the target, so it stays constant while both fall; a world
  // position would not show that they move together.
  Vec3 local = a->transform().localPosition();
  seconds(0.5f);
  EXPECT_LT(target->transform().position().y, y - 0.5f) << "the target falls";
  EXPECT_LT((a->transform().localPosition() - local).length(), 1e-3f) << "the arrow falls with it";

  // Stuck, it snaps to the x of whatever it touches next.
  Object& post = eng().createObject("Post");
  post.transform().setPosition({7.5f, -3, 0});
  engine::Contact3D c;
  c.object = &post;
  float before = a->transform().position().y;
  // The contact is handed over directly, with just its object filled in, so the test does not
  // depend on steering a falling arrow into a post. The x becomes 7.5 and the y is kept.
  rotate->onCollisionEnter3D(c);
  EXPECT_FLOAT_EQ(a->transform().position().x, 7.5f);
  EXPECT_FLOAT_EQ(a->transform().position().y, before);
}

// Arrows only look for what they hit first: two flying head-on along one
// line pass through each other untouched, and each sticks in the target
// beyond the other (the same for the older bow's arrow).
TEST_F(Bows, ArrowsPassThroughEachOtherAndStickInTheTargetBeyond) {
  // Three pairings with two targets apiece use 6 targets, and this pool does not grow.
  makeArrowPool(12, false, 6);
  const char* kinds[][2] = {{"Arrow", "Arrow"}, {"Arrow", "Mavla Arrow"}, {"Mavla Arrow", "BowArrowShaft"}};
  float y = 0;
  for (auto& k : kinds) {
    SCOPED_TRACE(std::string(k[0]) + " against " + k[1]);
    Object* left = hangTarget({-6, y, 0});
    Object* right = hangTarget({6, y, 0});
    ASSERT_TRUE(left && right);
    left->getComponent<Target>()->deactivateTime = 100;
    right->getComponent<Target>()->deactivateTime = 100;
    // Launches an arrow without a bow. The older bow's shaft is not among the pool's entries, so
    // it is instantiated from its template, and a body is added if it has none. Gravity is off so
    // both arrows keep to one line and must meet.
    auto loose = [&](const char* name, float x, float vx) {
      Object* a = std::string(name) == "BowArrowShaft"
                      ? eng().instantiate(std::string(name), {x, y, 0}, engine::Quat::identity())
                      : ObjectsPooler::instance->InstantiatePooledObject(name, {x, y, 0}, engine::Quat::identity());
      EXPECT_NE(a, nullptr);
      if (!a) return a;
      a->transform().setParent(&arrowsParent->transform(), true);
      auto* body = a->getComponent<engine::Body3D>();
      if (!body) body = &a->addComponent<engine::Body3D>();
      body->setIsKinematic(false);
      body->setUseGravity(false);
      body->setVelocity({vx, 0, 0});
      return a;
    };
    // Each starts with its tip towards the other; the one going left turned round.
    Object* east = loose(k[0], -2.5f, 12);
    Object* west = loose(k[1], 2.5f, -12);
    ASSERT_TRUE(east && west);
    int crossedAt = -1;
    // They start 5 units apart and close at 24 units a second, so they cross after about 13
    // frames; the 60 frames are just a bound against a loop that never ends.
    for (int i = 0; i < 60 && crossedAt < 0; ++i) {
      frames(1);
      if (east->transform().position().x > west->transform().position().x) crossedAt = i;
      EXPECT_FALSE(east->getComponent<RotateArrow>()->CollisionOccurred()) << "frame " << i;
      EXPECT_FALSE(west->getComponent<RotateArrow>()->CollisionOccurred()) << "frame " << i;
    }
    ASSERT_GE(crossedAt, 0) << "they met and went on";
    // Unchanged speeds show that the arrows did not push each other, which the collision flags
    // alone would not prove.
    EXPECT_NEAR(east->getComponent<engine::Body3D>()->velocity().x, 12, 1e-3f);
    EXPECT_NEAR(west->getComponent<engine::Body3D>()->velocity().x, -12, 1e-3f);
    // From the crossing to the target is about 6 units, half a second at 12 units a second.
    seconds(0.6f);
    EXPECT_EQ(east->parent(), right) << "stuck in the target beyond";
    EXPECT_EQ(west->parent(), left);
    EXPECT_FALSE(right->getComponent<engine::Body3D>()->isKinematic()) << "knocked loose";
    EXPECT_FALSE(left->getComponent<engine::Body3D>()->isKinematic());
    // The next pair gets its own height, clear of the targets and arrows already used.
    y += 3;
  }
}

TEST_F(Bows, AnArrowGoesBackToThePoolItsTimeAfterTheShot) {
  makeArrowPool();
  makeBow<TripleArrow>();
  frames(1);
  shootFrom(finger(60));
  // The list is saved because flying() no longer finds the arrows once they are back in the pool,
  // and their state is checked there.
  auto arrows = flying();
  ASSERT_EQ(arrows.size(), 3u);
  // Read from the arrow itself, so the test follows a change of the template's value; the two
  // waits then bracket that moment by a tenth of a second on either side.
  const float life = arrows[0]->getComponent<RotateArrow>()->deactivateTime;
  seconds(life - 0.1f);
  EXPECT_EQ(flying().size(), 3u);
  seconds(0.2f);
  EXPECT_EQ(flying().size(), 0u);
  for (Object* a : arrows) {
    EXPECT_EQ(a->parent(), &ObjectsPooler::instance->object());
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(a->getComponent<engine::Body3D>()->isKinematic());
  }
}

// ---- reloading

struct ReloadCase {
  const char* name;
  Kind kind;
  // Counted from the release. The multiple bow's last arrow leaves at about 0.2 seconds and its
  // new volley arrives at about 0.3.
  float pause;
  int waiting;  // arrows still on the bow right after the release
};
void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }
class Reload : public Bows, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(Reload, ANewVolleyComesAfterTheBowsPause) {
  const ReloadCase& c = GetParam();
  makeArrowPool();
  BowView bow = make(c.kind);
  frames(1);
  // Read after the first load, which has already been paid for: a triple bow starts at 100, stands
  // at 97 here and at 94 after the reload.
  const int quiver = bow.quiver();
  input().pressPointer(pixelOf(finger(10)));
  frames(2);
  input().releasePointer();
  frames(1);
  EXPECT_EQ(bow.loaded(), c.waiting);
  // The checks fall shortly before and shortly after the pause ends. For the multiple bow the
  // first is at about 0.24 seconds, when its waiting arrows have gone too.
  seconds(c.pause - 0.06f);
  EXPECT_EQ(bow.loaded(), 0);
  seconds(0.1f);
  EXPECT_EQ(bow.loaded(), volley(c.kind));
  EXPECT_EQ(bow.quiver(), quiver - volley(c.kind));
}

INSTANTIATE_TEST_SUITE_P(Bows, Reload,
                         ::testing::Values(ReloadCase{"single", Kind::Single, 0.25f, 0}, ReloadCase{"triple", Kind::Triple, 0.25f, 0},
                                           ReloadCase{"multiple_after_its_volley", Kind::Multiple, 0.3f, 2},
                                           ReloadCase{"old_bow", Kind::Old, 1.0f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the volleys

TEST_F(Bows, TheTripleBowFansItsThreeArrowsFiveDegreesApart) {
  makeArrowPool();
  makeBow<TripleArrow>();
  frames(1);
  shootFrom(finger(12));
  auto arrows = flying();
  ASSERT_EQ(arrows.size(), 3u);
  std::vector<float> angles;
  for (Object* a : arrows) angles.push_back(degreesOf(a->getComponent<engine::Body3D>()->velocity()));
  // Sorted so that the test does not depend on the order in which the three arrows are launched:
  // 12 - 5, 12 and 12 + 5.
  std::sort(angles.begin(), angles.end());
  EXPECT_NEAR(angles[0], 7, 0.3f);
  EXPECT_NEAR(angles[1], 12, 0.3f);
  EXPECT_NEAR(angles[2], 17, 0.3f);
}

TEST_F(Bows, TheMultipleBowLoosesItsThreeArrowsATenthOfASecondApartAlongOneLine) {
  makeArrowPool();
  auto& bow = makeBow<MultipleArrow>();
  frames(1);
  shootFrom(finger(20));
  EXPECT_EQ(flying().size(), 1u);
  EXPECT_EQ(bow.LoadedArrows(), 2) << "the others wait their turn on the bow";
  std::vector<float> angles{degreesOf(flying()[0]->getComponent<engine::Body3D>()->velocity())};
  size_t seen = 1;
  // Watches for the count to rise and times the rise from the first launch, which happened in the
  // last frame of shootFrom. Arrows 1 and 2 are due after 6 and 12 frames; the 0.02 seconds allow
  // one frame of rounding.
  for (int i = 0; i < 30 && seen < 3; ++i) {
    frames(1);
    auto now = flying();
    if (now.size() > seen) {
      // The newest arrow is taken to be the last child, so this relies on launched arrows being
      // added at the end of the parent's list.
      angles.push_back(degreesOf(now.back()->getComponent<engine::Body3D>()->velocity()));
      EXPECT_NEAR(static_cast<float>(i + 1) * kFrame, 0.1f * static_cast<float>(seen), 0.02f) << "arrow " << seen;
      seen = now.size();
    }
  }
  ASSERT_EQ(angles.size(), 3u);
  for (float a : angles) EXPECT_NEAR(a, 20, 0.5f);
  EXPECT_TRUE(bow.ArrowShot());
}

TEST_F(Bows, AFullTripleQuiverGivesThirtyFourVolleysAndThenNothing) {
  makeArrowPool(12, true);
  auto& bow = makeBow<TripleArrow>({-4, 0, 0}, 100);
  frames(1);
  int volleys = 0;
  // Two rounds more than the 34 expected, so that a volley too many would be counted. The 0.3
  // seconds at the end of a round outlast the 0.25 second reload.
  for (int i = 0; i < 36; ++i) {
    // A volley counts only if the bow was full before the shot and empty after it, so releases
    // with nothing loaded add nothing.
    bool loaded = bow.LoadedArrows() == 3;
    shootFrom(finger(-60), 1);
    if (loaded && bow.LoadedArrows() == 0) ++volleys;
    seconds(0.3f);
  }
  EXPECT_EQ(volleys, 34);
  // After 33 volleys one arrow remains, which is still enough to load three more: 100 - 34 * 3 =
  // -2.
  EXPECT_EQ(bow.arrows, -2) << "the quiver is tested once per volley";
  EXPECT_EQ(bow.LoadedArrows(), 0);
  size_t before = flying().size();
  shootFrom(finger(-60), 1);
  EXPECT_EQ(flying().size(), before) << "a release with the quiver empty launches nothing";
}

TEST_F(Bows, AShortPoolLoadsNoPartialVolleyAndTheBowWaits) {
  // Two arrows and no growth, one short of what the triple bow needs. Loading is all or nothing,
  // so the pool must be whole again afterwards.
  makePool({{{"Arrow"}, 2, false}});
  auto& bow = makeBow<TripleArrow>();
  frames(1);
  EXPECT_EQ(bow.LoadedArrows(), 0);
  EXPECT_EQ(bow.arrows, 100) << "nothing taken from the quiver";
  EXPECT_EQ(inUse("Arrow"), 0) << "the two it could get went back";
  shootFrom(finger(10));
  EXPECT_EQ(flying().size(), 0u);
  // A bow given only a name the pool does not know stays empty too.
  auto& single = makeBow<SingleArrow>({-4, 2, 0});
  frames(2);
  EXPECT_EQ(single.LoadedArrows(), 0);
  EXPECT_EQ(single.arrows, 100);
}

TEST_F(Bows, AReleaseDuringTheReloadPauseTouchesNoArrowAlreadyShot) {
  makeArrowPool();
  auto& bow = makeBow<SingleArrow>();
  frames(1);
  shootFrom(finger(20));
  ASSERT_EQ(flying().size(), 1u);
  auto* body = flying()[0]->getComponent<engine::Body3D>();
  // Only x is compared, as gravity changes y between the two readings.
  float vx = body->velocity().x;
  float timer = bow.Timer();
  // Held for one frame, so the release comes well inside the 0.25 second pause, while the bow has
  // no arrow to launch.
  shootFrom(finger(-20), 1);
  EXPECT_EQ(flying().size(), 1u);
  EXPECT_NEAR(body->velocity().x, vx, 1e-3f) << "no second push";
  EXPECT_GT(bow.Timer(), timer) << "nor a restarted pause";
  seconds(0.3f);
  EXPECT_EQ(bow.LoadedArrows(), 1);
}

TEST_F(Bows, ADragWhoseRayStrikesNothingKeepsTheLastAimAndStillShoots) {
  makeArrowPool();
  auto& bow = makeBow<TripleArrow>();
  frames(1);
  input().pressPointer(pixelOf(finger(15, 2.4f)));
  frames(2);
  const float length = bow.Length();
  EXPECT_NEAR(length, 0.8f, 0.01f);
  // With the wall gone the aiming ray has nothing to hit. pixelOf needs just the camera, so it
  // still works.
  eng().find("AimWall")->setActive(false);
  // Had this drag counted, the aim would be -40 degrees and the length 1/3. The old aim gives 15
  // degrees and 0.8 * 25 = 20 units a second.
  input().movePointer(pixelOf(finger(-40, 1)));
  frames(2);
  EXPECT_TRUE(bow.ArrowPrepared());
  input().releasePointer();
  frames(1);
  auto arrows = flying();
  ASSERT_EQ(arrows.size(), 3u);
  EXPECT_FLOAT_EQ(bow.Length(), length);
  std::vector<float> angles;
  for (Object* a : arrows) {
    Vec3 v = a->getComponent<engine::Body3D>()->velocity();
    angles.push_back(degreesOf(v));
    EXPECT_NEAR(v.length(), length * 25, 0.3f);
  }
  std::sort(angles.begin(), angles.end());
  EXPECT_NEAR(angles[1], 15, 0.5f);
}

TEST_F(Bows, ABowSwitchedOffHandsItsLoadedArrowsBackAndReloadsWhenBack) {
  makeArrowPool();
  auto& bow = makeBow<TripleArrow>();
  frames(1);
  ASSERT_EQ(bow.LoadedArrows(), 3);
  ASSERT_EQ(inUse("Arrow"), 3);
  bow.object().setActive(false);
  // Checked without stepping a frame: the arrows are handed back, and later loaded again, within
  // the setActive call itself.
  EXPECT_EQ(inUse("Arrow"), 0);
  for (Object* a : poolCopies("Arrow")) EXPECT_EQ(a->parent(), &ObjectsPooler::instance->object());
  EXPECT_EQ(bow.arrows, 100) << "back in the quiver too";
  bow.object().setActive(true);
  EXPECT_EQ(bow.LoadedArrows(), 3);
  EXPECT_EQ(bow.arrows, 97);
}

TEST_F(Bows, TheBowSwitchShowsOneBowAndTheHiddenOnesKeepNoArrows) {
  makeArrowPool(12, true);
  auto& single = makeBow<SingleArrow>();
  auto& multiple = makeBow<MultipleArrow>();
  auto& triple = makeBow<TripleArrow>();
  auto& selector = eng().createObject("Switch").addComponent<BowSelector>();
  selector.bows = {&single.object(), &multiple.object(), &triple.object()};
  frames(1);
  struct Case {
    // A pointer to the click method, so the table can name the button to press.
    void (BowSelector::*click)();
    // Index into the list of bows. No row repeats the bow before it, so the clicks move from one
    // bow to another.
    int shown;
  } cases[] = {{&BowSelector::OnClickTriple, 2}, {&BowSelector::OnClickSingle, 0}, {&BowSelector::OnClickMultiple, 1}};
  Object* bows[] = {&single.object(), &multiple.object(), &triple.object()};
  for (const Case& c : cases) {
    (selector.*c.click)();
    frames(1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bows[i]->activeSelf(), i == c.shown) << "bow " << i;
    EXPECT_EQ(inUse("Arrow") + inUse("Mavla Arrow"), c.shown == 0 ? 1 : 3) << "only the shown bow holds arrows";
  }
}

TEST_F(Bows, ATargetLeavingTakesTheArrowsStuckInItBackToThePool) {
  makeArrowPool(12, false, 1);
  makeBow<TripleArrow>();
  Object* target = hangTarget({2, 0, 0});
  ASSERT_NE(target, nullptr);
  target->getComponent<Target>()->deactivateTime = 0.8f;
  target->setActive(false);
  // The lifetime, 0.8 seconds, is restarted so the check for stuck arrows at about 0.5 seconds
  // falls before its end and the last checks at about 1 second fall after it.
  target->setActive(true);  // its lifetime starts again with the new value
  frames(1);
  shootFrom(finger(0));
  seconds(0.4f);
  std::vector<Object*> stuck;
  // The arrows are gathered while the target still holds them. The pointers stay usable because
  // the pool takes the arrows back instead of destroying them.
  for (auto& ch : target->children())
    if (ch->getComponent<RotateArrow>()) stuck.push_back(ch.get());
  ASSERT_FALSE(stuck.empty());
  seconds(0.5f);
  EXPECT_FALSE(target->activeInHierarchy());
  for (Object* a : stuck) {
    EXPECT_EQ(a->parent(), &ObjectsPooler::instance->object());
    EXPECT_FALSE(a->activeSelf()) << "free, not hanging under the free target";
  }
  EXPECT_EQ(target->children().size(), 0u);
}

}  // namespace
}  // namespace archery_test
