// The pickups and switches: crystals crediting the saved coins, the crystal
// counter, the key, the bullet pickup, the shield, the switches, the stop zone
// and the slow-motion zones and switch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/ObjectSwitches.h"
#include "actors/Pickups.h"
#include "actors/Slowmotion.h"
#include "engine/audio/audio.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/level_fixture.h"
#include "heroes/climber/ClimberKit.h"
#include "heroes/climber/Controls2.h"
#include "heroes/patta/Controls5.h"
#include "heroes/main/BulletController.h"
#include "heroes/main/Controls.h"
#include "heroes/main/MainPickups.h"
#include "persistence/SaveManager.h"
#include "persistence/SaveState.h"

namespace Orlu::Data {
// Hands the call on to the manager's own Load, so a test can read the stored state back over
// whatever is in memory.
struct SaveManagerAccess {
  static void Load(SaveManager& m) { m.Load(); }
};
}  // namespace Orlu::Data

namespace {

using leveltest::hero;
using leveltest::Json;
using leveltest::zone;
using Orlu::Data::SaveManager;

// Shared base of the fixtures below. It puts the extra content files in place before a scene is
// loaded and offers small JSON builders for scene objects, so each test lists just the fields it
// cares about.
class PickupsTest : public leveltest::LevelFixture {
protected:
  PickupsTest() {
    namespace fs = std::filesystem;
    // The scenes name these files as "climber", "patta" and "coin", so they must be in the test's
    // own directory before load(). copy_file throws when the target already exists, so that
    // directory has to start without them.
    const fs::path content = fs::path(GAME_SOURCE_DIR) / "content";
    fs::copy_file(content / "skeletons" / "climber.json", dir_ / "skeletons" / "climber.json");
    fs::copy_file(content / "skeletons" / "patta.json", dir_ / "skeletons" / "patta.json");
    fs::copy_file(content / "sounds" / "coin.wav", dir_ / "sounds" / "coin.wav");
    // The count is static and outlives a scene, so it is zeroed here and again in the destructor.
    // Otherwise a bullet picked up in one test would leave the ranged button showing at the start
    // of another.
    BulletController::bulletCount = 0;
  }
  ~PickupsTest() override { BulletController::bulletCount = 0; }

  // Active or not, by name or path.
  engine::Object& object(const std::string& path) {
    // Tries the engine's lookup first, then walks the objects. The fallback compares plain names,
    // so an object that find() does not return is reached by its name and not by a path. The first
    // match wins, objects already due for destruction are passed over, and a miss throws, so the
    // returned reference is valid.
    if (engine::Object* o = eng().find(path)) return *o;
    engine::Object* found = nullptr;
    eng().forEachObject([&](engine::Object& o) {
      if (!found && o.name() == path && !o.destroyRequested()) found = &o;
    });
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }
  static Json save() { return {{"name", "Save"}, {"components", Json::array({{{"type", "SaveManager"}}})}}; }
  // Whatever the object is called, its clip is "coin", so plays("coin") counts the sounds of every
  // test here. With playOnAwake off, the count stays at 0 until something under test plays the
  // source.
  static Json sound(const std::string& name) {
    return {{"name", name},
            {"components", Json::array({{{"type", "AudioSource"}, {"clip", "coin"}, {"playOnAwake", false}}})}};
  }
  // Zero gravity and zero move speed are there to hold the hero in place while frames run, so the
  // contacts a test sees come from its own enter() calls.
  static Json climber() {
    return {{"name", "Hero"},
            {"tag", "Player"},
            {"components",
             Json::array(
                 {{{"type", "Body2D"}, {"gravityScale", 0}},
                  {{"type", "SkeletonAnimation"}, {"skeleton", "climber"}, {"animation", "kelv climb"}, {"loop", true}},
                  {{"type", "Controls2"}, {"movespeed", 0}}})}};
  }
  static Json patta() {
    return {{"name", "Hero"},
            {"tag", "Player"},
            {"components",
             Json::array({{{"type", "Body2D"}, {"gravityScale", 0}},
                          {{"type", "SkeletonAnimation"}, {"skeleton", "patta"}, {"animation", "Vil patta stand"}},
                          {{"type", "Controls5"}, {"movespeed", 0}}})}};
  }
  // The hero a crystal member credits.
  static Json heroFor(const std::string& kind) { return kind == "main" ? hero() : kind == "climber" ? climber() : patta(); }
  // An object without components is enough here, since the tests look at nothing but its active
  // flag.
  static Json panel(const std::string& name, bool active = true) { return {{"name", name}, {"active", active}}; }

  // Counts by clip and not by source: two sources sharing a clip would add up, so each scene here
  // has a single sound object.
  int plays(const std::string& clip) { return eng().subsystem<engine::Audio>()->playCount(clip); }
  // Reads the object's own flag, which works for inactive objects too because object() finds them
  // by name.
  bool shown(const std::string& path) { return object(path).activeSelf(); }
};

// ---- crystals
// ----------------------------------------------------------------

struct CrystalCase {
  // Component type name, used three ways: in the scene JSON, to find the component again, and as
  // the suffix of the test's name.
  const char* crystal;
  const char* hero;  // "main", "climber" or "patta"
};
// gtest calls this to show the parameter in its output; without it a struct is printed as raw
// bytes.
void PrintTo(const CrystalCase& c, std::ostream* os) { *os << c.crystal; }

class CrystalMember : public PickupsTest, public ::testing::WithParamInterface<CrystalCase> {
protected:
  // Each hero class keeps its own crystal count. Any kind other than "main" or "climber" falls
  // through to patta, just as heroFor() does, so the two must be changed together.
  int32_t heroCrystals() {
    const std::string kind = GetParam().hero;
    if (kind == "main") return component<Controls>("Hero").crystals;
    if (kind == "climber") return component<Controls2>("Hero").crystals;
    return component<Controls5>("Hero").crystals;
  }
  // The type is known just as a string at run time, so component<T>() cannot be used and the
  // component is matched by its type name.
  engine::Component& crystal() {
    for (auto& c : object("Crystal").components())
      if (c->typeName() == GetParam().crystal) return *c;
    throw std::runtime_error("no crystal");
  }
};

TEST_P(CrystalMember, CreditsTheSavedCoinsItsHeroAndTheGoldOnceThenGoes) {
  const CrystalCase& c = GetParam();
  load("Level1.1", {save(), heroFor(c.hero), sound("Bling"),
                    zone("Crystal", {3, 0}, {{"type", c.crystal}, {"bling", "Bling"}})});
  // One frame lets the scene's components start, the save manager among them, before the test
  // touches Instance.
  eng().runFrames(1);
  // ASSERT and not EXPECT, because the next lines dereference the pointer.
  ASSERT_TRUE(SaveManager::Instance);
  // Starting values that differ from zero and from each other tell adding from overwriting: 40
  // becomes 41, 7 becomes 8, and the hero's own count goes from 0 to 1.
  SaveManager::Instance->state.coins = 40;
  SaveManager::Instance->UpdateStats();
  CoinController::coinCount = 7;

  engine::Object& heroBody = object("Hero");
  engine::Component& pickup = crystal();
  // Two of the hero's colliders entering in one step: one crystal, one credit.
  enter(pickup, heroBody);
  // No frame runs between the two contacts, so the crystal still exists and must itself refuse the
  // second. The reference must not be used after the next runFrames(), which removes the object.
  enter(pickup, heroBody);
  EXPECT_EQ(SaveManager::Instance->state.coins, 41);
  EXPECT_EQ(heroCrystals(), 1);
  EXPECT_EQ(CoinController::coinCount, 8);
  EXPECT_EQ(plays("coin"), 1);
  eng().runFrames(1);
  EXPECT_EQ(countNamed("Crystal"), 0);

  // The balance was stored, not only changed in memory.
  SaveManager::Instance->state.coins = 0;
  // The balance is zeroed in memory first, so reading 41 afterwards can come from nothing but the
  // stored copy.
  Orlu::Data::SaveManagerAccess::Load(*SaveManager::Instance);
  EXPECT_EQ(SaveManager::Instance->state.coins, 41);
}

TEST_P(CrystalMember, OnlyTheHerosOwnObjectTakesIt) {
  const CrystalCase& c = GetParam();
  load("Level1.1",
       {save(), heroFor(c.hero), zone("Crystal", {3, 0}, {{"type", c.crystal}})});
  eng().runFrames(1);
  // These tags stand for the hero's other colliders and for strangers. The crystal is looked up
  // afresh for each tag, so had one of them taken it, the frame below would show it gone.
  for (const char* tag : {"PlayerEnmmyhit", "Enemy", "PlayerHit"}) enter(crystal(), tagged(tag));
  EXPECT_EQ(heroCrystals(), 0);
  EXPECT_EQ(SaveManager::Instance->state.coins, 0);
  eng().runFrames(1);
  EXPECT_EQ(countNamed("Crystal"), 1);
}

// gtest builds the full name from the type, as in
// Members/CrystalMember.OnlyTheHerosOwnObjectTakesIt/Crystals2, so the type names must be unique
// within the list.
INSTANTIATE_TEST_SUITE_P(Members, CrystalMember,
                         ::testing::Values(CrystalCase{"Crystals", "main"}, CrystalCase{"Crystals2", "climber"},
                                           CrystalCase{"CrystalsMavla", "patta"}),
                         [](const auto& info) { return std::string(info.param.crystal); });

struct ScoreCase {
  int crystals;
  const char* text;
};

class ScoreText : public PickupsTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(ScoreText, ShowsTheMainHerosCrystalsOverTheFixedTotal) {
  load("Level1.1",
       {hero(), {{"name", "Score"}, {"components", Json::array({{{"type", "Text"}}, {{"type", "Score"}}})}}});
  // Set after loading and before the frame, since the text is brought up to date while the frame
  // runs.
  component<Controls>("Hero").crystals = GetParam().crystals;
  eng().runFrames(1);
  EXPECT_EQ(component<engine::Text>("Score").text, GetParam().text);
}

// The 42 case goes past the total on purpose: the count is shown as it is, neither capped at 41
// nor raising the total.
INSTANTIATE_TEST_SUITE_P(Counts, ScoreText,
                         ::testing::Values(ScoreCase{0, "Crystals: 0 / 41"}, ScoreCase{12, "Crystals: 12 / 41"},
                                           ScoreCase{42, "Crystals: 42 / 41"}));

// ---- plain pickups
// -----------------------------------------------------------

TEST_F(PickupsTest, KeyOpensItsGateOnceAndGoes) {
  load("Level1.1", {hero(), sound("Jingle"), panel("Gate"),
                    zone("Key", {3, 0}, {{"type", "KeyPickup"}, {"objectToDisable", "Gate"}, {"source", "Jingle"}})});
  eng().runFrames(1);
  enter(component<KeyPickup>("Key"), tagged("PlayerEnmmyhit"));
  EXPECT_TRUE(shown("Gate")) << "only the hero's own object takes the key";
  // The key is switched off and not destroyed, so this reference stays good for the second
  // contact. A play count of 1 shows that the second contact did nothing.
  auto& key = component<KeyPickup>("Key");
  enter(key, object("Hero"));
  enter(key, object("Hero"));
  EXPECT_FALSE(shown("Gate"));
  EXPECT_FALSE(shown("Key"));
  EXPECT_EQ(plays("coin"), 1);
}

TEST_F(PickupsTest, KeySoundFollowsTheSoundSwitch) {
  // A stored value of 1 means sound off. It is set before loading so that it is in place whenever
  // the scene reads it. The gate must still open: the switch silences the key without disabling
  // it.
  prefs().setInt("SoundBoolean", 1);
  load("Level1.1", {hero(), sound("Jingle"), panel("Gate"),
                    zone("Key", {3, 0}, {{"type", "KeyPickup"}, {"objectToDisable", "Gate"}, {"source", "Jingle"}})});
  eng().runFrames(1);
  enter(component<KeyPickup>("Key"), object("Hero"));
  EXPECT_FALSE(shown("Gate"));
  EXPECT_EQ(plays("coin"), 0);
}

// The two types vanish differently: Coin is switched off and can still be found, while CoinPickup
// is destroyed and no longer counted. Neither credits the saved coins or the gold.
TEST_F(PickupsTest, CoinsOnlyVanish) {
  load("Level1.1", {save(), hero(), zone("Coin", {3, 0}, {{"type", "Coin"}}),
                    zone("CoinPickup", {4, 0}, {{"type", "CoinPickup"}})});
  eng().runFrames(1);
  enter(component<Coin>("Coin"), object("Hero"));
  enter(component<CoinPickup>("CoinPickup"), object("Hero"));
  eng().runFrames(1);
  EXPECT_FALSE(object("Coin").activeSelf());
  EXPECT_EQ(countNamed("CoinPickup"), 0);
  EXPECT_EQ(SaveManager::Instance->state.coins, 0);
  EXPECT_EQ(CoinController::coinCount, 0);
}

TEST_F(PickupsTest, BulletPickupBringsBackTheRangedStrikeButton) {
  Json h = hero();
  // The hero has to know the button to hide it at the start, and the pickup names the same object
  // to show it again. Without this field the check below would find the button still showing.
  h["fields"]["Controls"]["bulletButton"] = "RangedButton";
  load("Level1.1",
       {h, panel("RangedButton"), zone("Bullet", {3, 0}, {{"type", "BulletCoin"}, {"bulletButton", "RangedButton"}})});
  eng().runFrames(1);
  ASSERT_FALSE(shown("RangedButton")) << "no bullets at the start: the hero hides the button";
  auto& bullet = component<BulletCoin>("Bullet");
  // Both contacts come before the frame that removes the pickup, so a count of 1 proves the second
  // was refused.
  enter(bullet, object("Hero"));
  enter(bullet, object("Hero"));
  EXPECT_EQ(BulletController::bulletCount, 1);
  EXPECT_TRUE(shown("RangedButton"));
  eng().runFrames(1);
  EXPECT_EQ(countNamed("Bullet"), 0);
}

// ---- the shield
// ----------------------------------------------------------------

class ShieldTest : public PickupsTest {
protected:
  // Builds the unshielded state: hurt box, duck button and both attacks on, shield box and cover
  // off, power button not yet interactable. expectShielded(false) therefore holds from the start,
  // and a test sees just the changes it causes.
  void loadShield() {
    load("Level1.1",
         {hero(),
          sound("Bling"),
          panel("Duck"),
          panel("HurtBox"),
          panel("ShieldBox", false),
          panel("Cover", false),
          panel("Sword"),
          panel("Ranged"),
          {{"name", "PowerButton"},
           {"components",
            Json::array({{{"type", "UiRect"}}, {{"type", "Image"}}, {{"type", "Button"}, {"interactable", false}}})}},
          {{"name", "Power"},
           {"position", {5, 0, 0}},
           {"components", Json::array({{{"type", "BoxCollider2D"}, {"isTrigger", true}},
                                       {{"type", "SpriteRenderer"}},
                                       {{"type", "PowerCover"},
                                        {"bling", "Bling"},
                                        {"shitcollider", "HurtBox"},
                                        {"Playercollider", "ShieldBox"},
                                        {"Playercover", "Cover"},
                                        {"PowerButton", "PowerButton"},
                                        {"Attack1visible", "Sword"},
                                        {"Attack2visible", "Ranged"},
                                        {"duckBtn", "Duck"}}})}}});
    eng().runFrames(1);
  }
  PowerCover& cover() { return component<PowerCover>("Power"); }
  engine::Button& button() { return component<engine::Button>("PowerButton"); }
  // Shielded: cover and shielded collider on, the rest off.
  void expectShielded(bool on) {
    // Checks both groups, so a shield that turns its own parts on but forgets to turn the others
    // off fails too. Each object in the second group is named in the failure message.
    EXPECT_EQ(shown("ShieldBox"), on);
    EXPECT_EQ(shown("Cover"), on);
    for (const char* o : {"Duck", "HurtBox", "Sword", "Ranged"}) EXPECT_EQ(shown(o), !on) << o;
  }
};

// Touching the power-up just arms the button; the shield itself waits for PowerBlockbtnShow(),
// which is why the state is still unshielded at the end.
TEST_F(ShieldTest, PickupArmsTheButtonAndStaysForTheNextTouch) {
  loadShield();
  enter(cover(), tagged("PlayerEnmmyhit"));
  EXPECT_FALSE(button().isInteractable());
  enter(cover(), object("Hero"));
  EXPECT_TRUE(button().isInteractable());
  EXPECT_FALSE(cover().getComponent<engine::Renderer>()->enabled()) << "its picture goes";
  EXPECT_TRUE(object("Power").activeSelf()) << "the power-up itself stays";
  expectShielded(false);
}

TEST_F(ShieldTest, LastsEightSecondsOfGameTime) {
  loadShield();
  enter(cover(), object("Hero"));
  // At scale 1, 60 frames make one second of game time, which the frame counts below rely on.
  eng().setTimeScale(1);
  cover().PowerBlockbtnShow();
  expectShielded(true);
  EXPECT_FALSE(button().isInteractable());
  // 474 frames are 7.9 seconds, just short of the end. The 120 paused frames add nothing, and the
  // 12 after them bring the total to 486 frames, or 8.1 seconds, just past it.
  eng().runFrames(60 * 8 - 6);
  expectShielded(true);
  eng().setTimeScale(0);  // a pause holds it
  eng().runFrames(120);
  expectShielded(true);
  eng().setTimeScale(1);
  eng().runFrames(12);
  expectShielded(false);
  EXPECT_FALSE(button().isInteractable()) << "armed again only by another touch";
}

// The countdown belongs to the power-up object. Switched off after 1 second, it does not finish
// during the next 9, so nothing puts the hurt box, duck button and attacks back.
TEST_F(ShieldTest, SwitchedOffMidwayItLeavesTheShieldOn) {
  loadShield();
  eng().setTimeScale(1);
  cover().PowerBlockbtnShow();
  eng().runFrames(60);
  object("Power").setActive(false);
  eng().runFrames(60 * 9);
  expectShielded(true);
}

// ---- switches
// ------------------------------------------------------------------

struct SwitchCase {
  // The three lists run in parallel: entry i of each describes the same panel, so they must have
  // equal lengths, as the loops take their bound from fields alone.
  const char* type;
  std::vector<const char*> fields;  // the panel fields this scene sets
  std::vector<bool> shownBefore;    // each set panel after creation
  std::vector<bool> shownAfter;     // and after a contact
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.type << " with " << c.fields.size() << " panels"; }

class SwitchTest : public PickupsTest, public ::testing::WithParamInterface<SwitchCase> {};

// Covers three moments: creation, a contact by a stranger, which must change nothing, and two
// contacts by the hero. With no panels set the loops are empty, and the test still checks that the
// switch loads and plays its sound.
TEST_P(SwitchTest, PutsItsPanelsBeforeAndAfterEveryContact) {
  const SwitchCase& c = GetParam();
  Json sw = {{"type", c.type}, {"bling", "Bling"}};
  Json objects = {hero(), sound("Bling")};
  for (size_t i = 0; i < c.fields.size(); ++i) {
    const std::string name = "Panel" + std::to_string(i);
    // Each panel starts the other way round from what the switch puts it to.
    objects.push_back(panel(name, !c.shownBefore[i]));
    // The key is the field's name and the value the panel's, so a case sets just the fields it
    // lists and leaves the others out.
    sw[c.fields[i]] = name;
  }
  objects.push_back(zone("Switch", {3, 0}, sw));
  load("Level1.1", objects);
  eng().runFrames(1);
  // Relies on zone() placing the given component after its own, so that the last one is the
  // switch. The type differs per case, which rules out component<T>().
  auto& s = *object("Switch").components().back();
  for (size_t i = 0; i < c.fields.size(); ++i)
    EXPECT_EQ(shown("Panel" + std::to_string(i)), c.shownBefore[i]) << c.fields[i];
  enter(s, tagged("Enemy"));
  for (size_t i = 0; i < c.fields.size(); ++i)
    EXPECT_EQ(shown("Panel" + std::to_string(i)), c.shownBefore[i]) << c.fields[i];
  enter(s, object("Hero"));
  for (size_t i = 0; i < c.fields.size(); ++i)
    EXPECT_EQ(shown("Panel" + std::to_string(i)), c.shownAfter[i]) << c.fields[i];
  // Put back by hand, a second contact switches them again.
  for (size_t i = 0; i < c.fields.size(); ++i) object("Panel" + std::to_string(i)).setActive(c.shownBefore[i]);
  enter(s, object("Hero"));
  for (size_t i = 0; i < c.fields.size(); ++i)
    EXPECT_EQ(shown("Panel" + std::to_string(i)), c.shownAfter[i]) << c.fields[i];
  // One play for each of the hero's two contacts and none for the enemy's.
  EXPECT_EQ(plays("coin"), 2);
}

const std::vector<const char*> kFive = {"ObjectPanel1", "ObjectPanel2", "ObjectPanel3", "ObjectPanel4", "ObjectPanel5"};
// For the types that do both: the first three panels are switched on by a contact and the last two
// off.
const std::vector<const char*> kThreeAndTwo = {"ObjectPanel1", "ObjectPanel2", "ObjectPanel3", "DeObjectPanel4",
                                               "DeObjectPanel5"};

// Test names join the type and the number of panels, such as ObjectHitActivate_2. gtest needs
// unique names, so two cases of one type must differ in their panel count.
INSTANTIATE_TEST_SUITE_P(
    Members, SwitchTest,
    ::testing::Values(
        SwitchCase{"ObjectHitActivate", kFive, {false, false, false, false, false}, {true, true, true, true, true}},
        SwitchCase{"ObjectHitActivate", {"ObjectPanel2", "ObjectPanel5"}, {false, false}, {true, true}},
        SwitchCase{"ObjectHitActivate", {}, {}, {}},
        SwitchCase{"ObjectHitDeactivate", kFive, {true, true, true, true, true}, {false, false, false, false, false}},
        SwitchCase{"ObjectHitDeactivate", {"ObjectPanel1", "ObjectPanel4"}, {true, true}, {false, false}},
        SwitchCase{"HorseObjectHitActivate",
                   kThreeAndTwo,
                   {false, false, false, true, true},
                   {true, true, true, false, false}},
        SwitchCase{"GhorpadObjectHitActivate",
                   kThreeAndTwo,
                   {false, false, false, true, true},
                   {true, true, true, false, false}},
        SwitchCase{
            "HorseObjectHitDeactivate", kFive, {true, true, true, true, true}, {false, false, false, false, false}}),
    [](const auto& info) { return std::string(info.param.type) + "_" + std::to_string(info.param.fields.size()); });

TEST_F(PickupsTest, SwitchesThatNeedAllFivePanelsRefuseToLoadWithout) {
  for (const char* type : {"HorseObjectHitActivate", "GhorpadObjectHitActivate", "HorseObjectHitDeactivate"}) {
    // Just the first panel is given, so ObjectPanel2 is the first one missing and the one the
    // message names.
    writeScene("Level1.2", {panel("A"), zone("Switch", {3, 0}, {{"type", type}, {"ObjectPanel1", "A"}})});
    // Cleared for each type, or the message left by the previous type would satisfy the check for
    // the next.
    engine::Log::clear();
    EXPECT_FALSE(eng().loadSceneFile(dir_ / "scenes" / "Level1.2.json")) << type;
    EXPECT_TRUE(engine::Log::contains("ObjectPanel2 must name an object")) << type;
  }
}

// ---- the stop zone
// ---------------------------------------------------------------

TEST_F(PickupsTest, StopZoneHaltsTheRunForTheHerosObjectOnly) {
  load("Level1.1", {hero(), zone("Stop", {3, 0}, {{"type", "stopZorvat"}})});
  eng().runFrames(1);
  auto& stop = component<stopZorvat>("Stop");
  enter(stop, tagged("PlayerEnmmyhit"));
  // The run value is static and stands at 1 once the hero has started, so this shows both the
  // starting state and that the stranger changed nothing.
  EXPECT_FLOAT_EQ(Controls::move, 1);
  enter(stop, object("Hero"));
  EXPECT_FLOAT_EQ(Controls::move, 0);
  eng().runFrames(30);
  EXPECT_FLOAT_EQ(Controls::move, 0) << "nothing here starts him again";
}

// ---- slow motion
// -------------------------------------------------------------------

struct SlowCase {
  // The numbers in a case depend on each other: a tick is one second of scaled time, so
  // realSeconds is ticks / scale. For example, 3 ticks at 0.3 last 10 real seconds, and 100 at 0.4
  // last 250.
  const char* type;
  float scale;
  double realSeconds;
  int ticks;
};
void PrintTo(const SlowCase& c, std::ostream* os) { *os << c.type; }

class SlowZone : public PickupsTest, public ::testing::WithParamInterface<SlowCase> {
protected:
  void loadZone() {
    load("Level1.1",
         {hero(), sound("Whoosh"), zone("Zone", {3, 0}, {{"type", GetParam().type}, {"smotionsound", "Whoosh"}})});
    eng().runFrames(1);
    // Moves the game off the plain scale of 1, so the tests can tell a return to 1.09 from a
    // return to 1.
    eng().setTimeScale(1.09f);
  }
  engine::Component& slow() { return *object("Zone").components().back(); }
  // Real frames until the normal speed is back, at most `limit`.
  int framesUntilNormal(int limit) {
    int n = 0;
    // The exact float comparison works because the zone writes the same 1.09f back. If it did not,
    // the loop would stop at the limit, which callers set 120 frames above the expected count,
    // well outside their tolerance of 3.
    while (n < limit && eng().timeScale() != 1.09f) {
      eng().runFrames(1);
      ++n;
    }
    return n;
  }
};

TEST_P(SlowZone, SlowsForItsTicksThenPutsTheNormalSpeedBack) {
  const SlowCase& c = GetParam();
  loadZone();
  enter(slow(), tagged("Enemy"));
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);
  enter(slow(), object("Hero"));
  EXPECT_FLOAT_EQ(eng().timeScale(), c.scale);
  EXPECT_EQ(plays("coin"), 1);
  // Real seconds at 60 frames each: 600 frames for Slowmotion, 200 for SlowmotionM and 15000 for
  // Slowmotionlong.
  const int expected = static_cast<int>(std::lround(c.realSeconds * 60));
  const int took = framesUntilNormal(expected + 120);
  EXPECT_NEAR(took, expected, 3) << "real frames of slow motion";

  // Idle again with its count restored: a second visit lasts as long.
  enter(slow(), object("Hero"));
  EXPECT_FLOAT_EQ(eng().timeScale(), c.scale);
  EXPECT_NEAR(framesUntilNormal(expected + 120), expected, 3);
}

TEST_P(SlowZone, ASecondEntryWhileSlowingCountsDownTwiceAsFast) {
  const SlowCase& c = GetParam();
  loadZone();
  enter(slow(), object("Hero"));
  eng().runFrames(1);
  enter(slow(), object("Hero"));
  // Two series a frame apart take two ticks a second; the first to find
  // nothing left ends it, after half the count (rounded down) of scaled
  // seconds.
  const int expected = static_cast<int>(std::lround((c.ticks / 2) / c.scale * 60));
  const int took = framesUntilNormal(expected + 120);
  EXPECT_NEAR(took, expected, 3);
  // Both series ended with it: the speed stays normal.
  eng().runFrames(static_cast<int>(c.realSeconds * 60));
  EXPECT_FLOAT_EQ(eng().timeScale(), 1.09f);
}

INSTANTIATE_TEST_SUITE_P(Members, SlowZone,
                         ::testing::Values(SlowCase{"Slowmotion", 0.3f, 10.0, 3},
                                           SlowCase{"SlowmotionM", 0.3f, 1.0 / 0.3, 1},
                                           SlowCase{"Slowmotionlong", 0.4f, 250.0, 100}),
                         [](const auto& info) { return std::string(info.param.type); });

// One contact with the switch: its mode, the time scale before and after, and whether the sound
// plays. The sound goes with a real change of speed.
struct SwitchSpeedCase {
  bool slowDown;
  float before;
  float after;
  bool sound;
};
void PrintTo(const SwitchSpeedCase& c, std::ostream* os) {
  *os << (c.slowDown ? "slow-down" : "back-to-normal") << " from " << c.before;
}

class SlowSwitch : public PickupsTest, public ::testing::WithParamInterface<SwitchSpeedCase> {};

TEST_P(SlowSwitch, ActsOnlyFromExactlyOneOrFromAnythingElse) {
  const SwitchSpeedCase& c = GetParam();
  load("Level1.1",
       {sound("Flue"), zone("Switch", {3, 0},
                            {{"type", "SlowMotionScript"}, {"FlueSound", "Flue"}, {"slowMotionEnabled", c.slowDown}})});
  eng().runFrames(1);
  auto& sw = component<SlowMotionScript>("Switch");
  // Set after the first frame, so the contact meets exactly this scale and not one left by
  // loading.
  eng().setTimeScale(c.before);
  enter(sw, tagged("Player"));
  EXPECT_FLOAT_EQ(eng().timeScale(), c.before) << "only a \"slowmotion\" object switches it";
  enter(sw, tagged("slowmotion"));
  EXPECT_FLOAT_EQ(eng().timeScale(), c.after);
  EXPECT_EQ(plays("coin"), c.sound ? 1 : 0);
}

// Slowing down acts from exactly 1, so 1.09 and 0.4 stay as they are, silently. Going back to
// normal acts from anything but 1: 0.3 and 1.09 both become 1 with a sound, while 1 itself is left
// alone.
INSTANTIATE_TEST_SUITE_P(
    Scales, SlowSwitch,
    ::testing::Values(SwitchSpeedCase{true, 1.0f, 0.3f, true}, SwitchSpeedCase{true, 1.09f, 1.09f, false},
                      SwitchSpeedCase{true, 0.4f, 0.4f, false}, SwitchSpeedCase{false, 0.3f, 1.0f, true},
                      SwitchSpeedCase{false, 1.09f, 1.0f, true}, SwitchSpeedCase{false, 1.0f, 1.0f, false}));

}  // namespace
