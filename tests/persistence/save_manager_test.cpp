/*
 * These tests run SaveManager inside a real engine and compare three things: the live state, the
 * text under the "system" preference and the log. Adding the component already configures the
 * passphrase from config.json, loads the record and writes defaults when there is none, so tests
 * prepare the store before calling makeManager. Later changes live in memory until UpdateStats
 * writes them. The Instance handle, the passphrase and the log are static and outlast an engine,
 * which is why the fixture and some loops reset them. The last test covers SetProfileValues, a
 * separate component with a timed routine.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "persistence/SaveHelper.h"
#include "persistence/SaveManager.h"
#include "persistence/SetProfileValues.h"
#include "persistence/save_test_support.h"

namespace Orlu::Data {
// Forwards to single steps of the manager, so a test can call Load, Save or ResetSave apart from
// startup and UpdateStats.
struct SaveManagerAccess {
  static void Load(SaveManager& m) { m.Load(); }
  static void Save(SaveManager& m) { m.Save(); }
  static void ResetSave(SaveManager& m) { m.ResetSave(); }
};
}  // namespace Orlu::Data

namespace {

namespace fs = std::filesystem;
using Orlu::Data::SaveHelper;
using Orlu::Data::SaveManager;
using Orlu::Data::SaveManagerAccess;

const nlohmann::json& vectorCase(size_t i) { return savetest::vectors().at("cases").at(i); }

// A content folder of its own holding the test passphrase, and an engine on it.
class SaveManagerTest : public ::testing::Test {
protected:
  // The passphrase starts out empty, so a test can decrypt only if the manager really took the
  // passphrase from config.json.
  SaveManagerTest() : pass_("") {
    char tmpl[] = "/tmp/save-manager-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    dir_ = tmpl;
    writeConfig(nlohmann::json{{"passphrase", savetest::vectorPassphrase()}});
    // The log is shared by the whole process, and a message from an earlier test would satisfy a
    // contains check.
    engine::Log::clear();
  }
  ~SaveManagerTest() override {
    // The engine goes first, while its content folder still exists.
    eng_.reset();
    fs::remove_all(dir_);
  }

  void writeConfig(const nlohmann::json& j) { std::ofstream(dir_ / "config.json") << j.dump(); }
  // The engine is built on first use, so a test can rewrite config.json beforehand. After
  // eng_.reset() the next call builds a new one, which the loops below use to imitate a restart.
  engine::Engine& eng() {
    if (!eng_) eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{dir_, true, false});
    return *eng_;
  }
  engine::Prefs& prefs() { return eng().prefs(); }
  SaveManager& makeManager(const std::string& name = "Save") {
    return eng().createObject(name).addComponent<SaveManager>();
  }
  // Decodes what is in the store instead of trusting the live state. It needs a passphrase, so a
  // manager must have been created first.
  SaveState storedRecord() {
    return *SaveHelper::Deserialize<SaveState>(SaveHelper::Decrypt(prefs().getString("system")));
  }
  void writeScene(const std::string& name) {
    // The doubled braces matter: nlohmann::json reads a list of string-led pairs as an object, and
    // the extra pair around it makes "objects" and "components" arrays with one entry.
    nlohmann::json scene = {{"name", name},
                            {"objects", {{{"name", "Save"}, {"components", {{{"type", "SaveManager"}}}}}}}};
    std::ofstream(dir_ / (name + ".json")) << scene.dump();
  }

  savetest::PassphraseScope pass_;
  fs::path dir_;
  std::unique_ptr<engine::Engine> eng_;
};

TEST_F(SaveManagerTest, FirstRunStartsFromTheDefaultsAndWritesThemAtOnce) {
  SaveManager& m = makeManager();
  EXPECT_EQ(m.state, SaveState{});
  EXPECT_EQ(SaveManager::Instance.get(), &m);
  // Same passphrase and record as the recorded default case, so the same text.
  EXPECT_EQ(prefs().getString("system"), vectorCase(0).at("stored").get<std::string>());
  EXPECT_FALSE(prefs().hasKey("system.unreadable"));
}

TEST_F(SaveManagerTest, LoadsTheStoredRecord) {
  prefs().setString("system", vectorCase(1).at("stored").get<std::string>());
  SaveManager& m = makeManager();
  EXPECT_EQ(m.state, savetest::recordFromJson(vectorCase(1).at("record")));
}

TEST_F(SaveManagerTest, UpdateStatsStoresTheChangeAndReadsItBack) {
  SaveManager& m = makeManager();
  SaveState& live = SaveManager::Instance->state;
  live.coins += 300;
  live.adId = 1;
  live.pack7PanelUnlocked = true;
  SaveManager::Instance->UpdateStats();
  SaveState expected;
  expected.coins = 300;
  expected.adId = 1;
  expected.pack7PanelUnlocked = true;
  EXPECT_EQ(storedRecord(), expected);
  EXPECT_EQ(m.state, expected);
  // Load replaces the live values with whatever the store holds.
  prefs().setString("system", vectorCase(2).at("stored").get<std::string>());
  SaveManagerAccess::Load(m);
  EXPECT_EQ(m.state.coins, -42);
}

TEST_F(SaveManagerTest, TheChangeReachesTheStoreAtTheEndOfTheFrame) {
  // The engine takes ownership, and the raw pointer stays usable for counting commits while the
  // engine lives. The swap comes before makeManager so that the manager writes to this store.
  auto* mem = new engine::MemoryPrefs();
  eng().setPrefs(std::unique_ptr<engine::Prefs>(mem));
  makeManager();
  // Lets the startup write be committed first; otherwise it would be counted together with the
  // change under test.
  eng().runFrames(1);
  int before = mem->commits();
  SaveManager::Instance->state.coins = 5;
  SaveManager::Instance->UpdateStats();
  eng().runFrames(1);
  EXPECT_EQ(mem->commits(), before + 1);
  EXPECT_FALSE(mem->dirty());
}

TEST_F(SaveManagerTest, UnreadableRecordIsKeptAsideAndTheGameStartsAfresh) {
  const std::string p = savetest::vectorPassphrase();
  for (const auto& b : savetest::brokenRecords(p)) {
    SCOPED_TRACE(b.name);
    eng_.reset();
    engine::Log::clear();
    // An older record already sits in the newest slot, so the check below also shows that the new
    // one takes its place.
    prefs().setString("system.unreadable", "an older one");
    prefs().setString("system", b.stored);
    SaveManager& m = makeManager();
    EXPECT_EQ(m.state, SaveState{});
    // The text is kept exactly as it was. That includes the empty one: a "system" key holding ""
    // counts as an unreadable record, whereas a first run has no key at all.
    EXPECT_EQ(prefs().getString("system.unreadable"), b.stored);
    EXPECT_EQ(storedRecord(), SaveState{});
    EXPECT_TRUE(engine::Log::contains("system.unreadable"));
    EXPECT_TRUE(engine::Log::contains(b.reason)) << "the log line says why";
    // The game goes on: the next change is stored normally.
    m.state.coins = 1;
    m.UpdateStats();
    EXPECT_EQ(storedRecord().coins, 1);
  }
}

TEST_F(SaveManagerTest, EveryUnreadableRecordIsKeptNewestFirstUpToEight) {
  // Ten unreadable records met one after another, one a run; the same text met
  // twice in a row is kept once.
  const std::vector<std::string> met = {"r0", "r1", "r2", "r2", "r3", "r4", "r5", "r6", "r7", "r8", "r9"};
  for (size_t i = 0; i < met.size(); ++i) {
    SCOPED_TRACE(met[i]);
    engine::Log::clear();
    prefs().setString("system", met[i]);
    makeManager("Save" + std::to_string(i));
    EXPECT_TRUE(engine::Log::contains("kept under \"system.unreadable\""));
    // By now r0, r1 and r2 have been met, and each arrival pushed the older ones one slot further.
    if (i == 2) {
      EXPECT_EQ(prefs().getString("system.unreadable"), "r2");
      EXPECT_EQ(prefs().getString("system.unreadable.1"), "r1");
      EXPECT_EQ(prefs().getString("system.unreadable.2"), "r0");
      EXPECT_FALSE(prefs().hasKey("system.unreadable.3"));
      EXPECT_TRUE(engine::Log::contains("\"system.unreadable.1\""));
    }
    // Without this the next manager would find the earlier one registered and destroy itself
    // instead of loading.
    SaveManager::Instance = {};
  }
  // With eight slots, age 0 holds r9 and age 7 holds r2; r0 and r1 have dropped off the end. The
  // slot just past the last must not exist.
  for (int age = 0; age < SaveManager::unreadableKept; ++age)
    EXPECT_EQ(prefs().getString(SaveManager::unreadableSlot(age)), "r" + std::to_string(9 - age)) << age;
  EXPECT_FALSE(prefs().hasKey(SaveManager::unreadableSlot(SaveManager::unreadableKept)));
}

TEST_F(SaveManagerTest, RecordOfAnotherTypeOrMarkedEmptyIsUnreadableToo) {
  struct Case {
    const char* name;
    engine::PrefValue stored;
    std::string kept;
  };
  // This text decrypts and parses without error but yields no record, so it reaches the unreadable
  // path by an empty optional and not by an exception.
  const std::string nil = savetest::rawEncrypt(
      "<SaveState xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\" />",
      savetest::vectorPassphrase(), true);
  const Case cases[] = {
      {"an integer", int32_t{12}, "12"},
      {"a document holding no record", nil, nil},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    eng_.reset();
    // Stores the value under its own type, so the manager meets a real integer. What is kept aside
    // is its text form, "12".
    std::visit([&](const auto& v) {
      using V = std::decay_t<decltype(v)>;
      if constexpr (std::is_same_v<V, int32_t>) prefs().setInt("system", v);
      else if constexpr (std::is_same_v<V, std::string>) prefs().setString("system", v);
    }, c.stored);
    SaveManager& m = makeManager();
    EXPECT_EQ(m.state, SaveState{});
    EXPECT_EQ(prefs().getString("system.unreadable"), c.kept);
    EXPECT_EQ(storedRecord(), SaveState{});
  }
}

TEST_F(SaveManagerTest, ResetSaveThenLoadGivesTheDefaultRecordAndWritesIt) {
  prefs().setString("system", vectorCase(1).at("stored").get<std::string>());
  SaveManager& m = makeManager();
  // Only the stored key is removed. The live state survives, so a Save after this brings the old
  // values back, as the next test shows, while a Load replaces them with defaults.
  SaveManagerAccess::ResetSave(m);
  EXPECT_FALSE(prefs().hasKey("system"));
  EXPECT_EQ(m.state, savetest::recordFromJson(vectorCase(1).at("record"))) << "memory is left alone";
  SaveManagerAccess::Load(m);
  EXPECT_EQ(m.state, SaveState{});
  EXPECT_EQ(storedRecord(), SaveState{});
}

TEST_F(SaveManagerTest, ResetSaveThenSaveWritesTheLiveRecordAgain) {
  SaveManager& m = makeManager();
  m.state.coins = 9;
  SaveManagerAccess::ResetSave(m);
  SaveManagerAccess::Save(m);
  EXPECT_EQ(storedRecord().coins, 9);
}

TEST_F(SaveManagerTest, PackSevenBitsAreTakenModulo32) {
  SaveManager& m = makeManager();
  struct Case {
    int index;
    bool unlocked;
  };
  // The default 3 has bits 0 and 1 set. Index 34 means bit 2, and -31 means bit 1, the low five
  // bits of its two's complement form; the % operator would give -31 instead.
  const Case fresh[] = {{0, true}, {1, true}, {2, false}, {31, false}, {32, true}, {33, true}, {34, false}, {-31, true}};
  for (const auto& c : fresh) EXPECT_EQ(m.IsPack7LevelUnlocked(c.index), c.unlocked) << "index " << c.index;

  const std::string before = prefs().getString("system");
  // Sets bit 34 - 32 = 2, so 3 becomes 3 | 4 = 7.
  m.UnlockPack7Level(34);
  EXPECT_TRUE(m.IsPack7LevelUnlocked(2));
  EXPECT_EQ(m.state.pack7levelUnlocked, 7);
  // Bit 63 - 32 = 31 is the sign bit, so the stored number turns negative. It still has to survive
  // the trip through decimal text.
  m.UnlockPack7Level(63);
  EXPECT_TRUE(m.IsPack7LevelUnlocked(31));
  EXPECT_EQ(m.state.pack7levelUnlocked, static_cast<int32_t>(0x80000007u));
  EXPECT_EQ(prefs().getString("system"), before) << "unlocking stays in memory until UpdateStats";
  m.UpdateStats();
  EXPECT_EQ(storedRecord().pack7levelUnlocked, static_cast<int32_t>(0x80000007u));
}

TEST_F(SaveManagerTest, FirstManagerSurvivesSceneLoadsAndALaterOneDestroysItself) {
  writeScene("First");
  writeScene("Second");
  ASSERT_TRUE(eng().loadSceneFile(dir_ / "First.json"));
  SaveManager* first = SaveManager::Instance.get();
  ASSERT_NE(first, nullptr);
  // The manager's object has moved to the persistent scene, which is what lets it outlive the load
  // of the second scene.
  EXPECT_EQ(first->object().scene(), &eng().persistentScene());
  first->state.coins = 77;
  first->UpdateStats();

  ASSERT_TRUE(eng().loadSceneFile(dir_ / "Second.json"));
  // A handle is taken because it turns false when the object is destroyed, where a plain pointer
  // would dangle. It is taken before the frame runs, while the duplicate still exists.
  engine::Handle<engine::Object> duplicate(eng().activeScene().roots().at(0).get());
  eng().runFrames(1);
  EXPECT_EQ(SaveManager::Instance.get(), first);
  EXPECT_FALSE(duplicate) << "the later manager's object is gone";
  EXPECT_EQ(SaveManager::Instance->state.coins, 77);
  EXPECT_EQ(storedRecord().coins, 77);
}

TEST_F(SaveManagerTest, WithoutAPassphraseTheManagerSaysSoAndLeavesTheStoreAlone) {
  writeConfig(nlohmann::json{{"other", 1}});
  prefs().setString("system", vectorCase(1).at("stored").get<std::string>());
  makeManager();
  EXPECT_TRUE(engine::Log::contains("passphrase"));
  // A missing passphrase says nothing about the record, so it is neither set aside nor replaced by
  // defaults. It can be read again once the configuration is right.
  EXPECT_EQ(prefs().getString("system"), vectorCase(1).at("stored").get<std::string>());
  EXPECT_FALSE(prefs().hasKey("system.unreadable"));
}

TEST(SetProfileValuesTest, RegistersItselfAndItsRoutineEndsAfterAQuarterSecond) {
  engine::Engine e(engine::EngineOptions{{}, true, false});
  auto& a = e.createObject("A").addComponent<Orlu::Data::SetProfileValues>();
  EXPECT_EQ(Orlu::Data::SetProfileValues::instance.get(), &a);
  auto& b = e.createObject("B").addComponent<Orlu::Data::SetProfileValues>();
  // The latest component takes over the instance, unlike SaveManager, where the first one stays.
  EXPECT_EQ(Orlu::Data::SetProfileValues::instance.get(), &b);
  e.runFrames(1);
  EXPECT_EQ(b.runningRoutines(), 1);
  // At 60 frames a second, 13 frames in all are about 0.22 s, just short of the quarter second.
  // The six after them bring it to about 0.32 s, so the routine has ended.
  e.runFrames(12);  // 0.2 s
  EXPECT_EQ(b.runningRoutines(), 1);
  e.runFrames(6);
  EXPECT_EQ(b.runningRoutines(), 0);
  b.SetValues();
  // Neither the routine nor SetValues leaves anything in the preferences.
  EXPECT_EQ(e.prefs().values().size(), 0u);
}

}  // namespace
