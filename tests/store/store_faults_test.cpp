// The store never writes over what it has not read: faults injected into each
// file operation of a run, a power cut, a store that is busy, read-only or
// made by someone else, and a second copy of the game on the same folder.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/store/sqlite_prefs.h"
#include "store/fault_vfs.h"
#include "store/store_fixture.h"

namespace {

using engine::PrefValue;
using engine::SqlitePrefs;
using engine::SqlitePrefsOptions;
using Values = std::map<std::string, PrefValue>;

// What a player's store holds before the run: progress that must never drop.
const Values kBefore = {{"coins", int32_t{777}},
                        {"level1:2", int32_t{1}},
                        {"level1:3", int32_t{1}},
                        {"packSevenlevelUnlockedTill", int32_t{2}},
                        {"system", std::string("record-1")},
                        {"tutorial", int32_t{1}}};

// A run from the start to a win, one commit per step. The first step is what
// the game does at start on its own: it makes up defaults for missing keys, so
// a store that was not read must never receive them.
using Step = void (*)(engine::Prefs&);
const Step kRun[] = {
    [](engine::Prefs& p) {
      if (!p.hasKey("system")) p.setString("system", "default-record");
      for (const char* k : {"level1:2", "level1:3", "packSevenlevelUnlockedTill", "coins"})
        if (!p.hasKey(k)) p.setInt(k, 0);
      p.setInt("sessions", p.getInt("sessions") + 1);
    },
    [](engine::Prefs& p) { p.setFloat("musicVolume", 0.5f); },
    [](engine::Prefs& p) { p.setInt("coins", p.getInt("coins") + 3); },
    [](engine::Prefs& p) { p.deleteKey("tutorial"); },
    [](engine::Prefs& p) {
      p.setInt("coins", p.getInt("coins") + 10);
      p.setString("system", "record-2");
    },
    [](engine::Prefs& p) { p.setInt("level1:4", 1); },
    [](engine::Prefs& p) {
      p.setInt("Level1.1stars", 3);
      p.setInt("packSevenlevelUnlockedTill", 3);
      p.setString("system", "record-3");
    },
    [](engine::Prefs& p) { p.setInt("coins", p.getInt("coins") + 50); },
};
constexpr int kSteps = static_cast<int>(std::size(kRun));

// The store's values after each number of steps, from kBefore.
std::vector<Values> expectedStates() {
  std::vector<Values> states;
  engine::MemoryPrefs p;
  for (auto& [k, v] : kBefore) std::visit([&](auto& x) {
      using T = std::decay_t<decltype(x)>;
      if constexpr (std::is_same_v<T, int32_t>) p.setInt(k, x);
      else if constexpr (std::is_same_v<T, float>) p.setFloat(k, x);
      else p.setString(k, x);
    }, v);
  states.push_back(p.values());
  for (Step s : kRun) {
    s(p);
    states.push_back(p.values());
  }
  return states;
}

class StoreFaults : public storetest::TempDirTest {
protected:
  void SetUp() override {
    TempDirTest::SetUp();
    SqlitePrefs prefs(file_);
    for (auto& [k, v] : kBefore) std::visit([&](auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, int32_t>) prefs.setInt(k, x);
        else if constexpr (std::is_same_v<T, float>) prefs.setFloat(k, x);
        else prefs.setString(k, x);
      }, v);
  }
  static SqlitePrefsOptions quick() {
    return {.syncFull = false, .busyTimeoutMs = 10, .retryDelayMs = 0, .openWaitMs = 300};
  }
  // Runs the steps on a store; returns how many steps had been committed when
  // the last commit reported success (0: none).
  int play(SqlitePrefs& prefs) {
    int reported = 0;
    for (int i = 0; i < kSteps; ++i) {
      kRun[i](prefs);
      prefs.save();
      if (!prefs.dirty()) reported = i + 1;
    }
    return reported;
  }
  Values stored() {
    SqlitePrefs again(file_);
    EXPECT_TRUE(again.isOpen());
    EXPECT_TRUE(again.movedAside().empty());
    return again.values();
  }
  // The file holds the state after exactly some number of steps, from
  // `atLeast` on, and no progress counter is below what it was.
  ::testing::AssertionResult holdsAPrefix(const Values& got, int atLeast, int atMost = kSteps) {
    static const std::vector<Values> states = expectedStates();
    for (const char* k : {"coins", "level1:2", "level1:3", "packSevenlevelUnlockedTill"}) {
      auto it = got.find(k);
      if (it == got.end() || std::get<int32_t>(it->second) < std::get<int32_t>(kBefore.at(k)))
        return ::testing::AssertionFailure() << "\"" << k << "\" dropped below its value before the run";
    }
    for (int j = atLeast; j <= atMost; ++j)
      if (got == states[j]) return ::testing::AssertionSuccess();
    auto f = ::testing::AssertionFailure();
    f << "not the state after any of steps " << atLeast << ".." << atMost << ":";
    for (auto& [k, v] : got) std::visit([&](auto& x) { f << " " << k << "=" << x; }, v);
    return f << "\n" << storetest::logText();
  }
  storetest::FaultVfs vfs_;
};

TEST_F(StoreFaults, EveryFailedFileOperationOfARunKeepsAPrefixOfItsCommits) {
  int survived = 0;
  for (bool fullSync : {false, true}) {
    SqlitePrefsOptions o = quick();
    o.syncFull = fullSync;
    vfs_.install();
    vfs_.arm(storetest::Fault::none, 0);
    {
      SqlitePrefs prefs(file_, o);
      ASSERT_EQ(play(prefs), kSteps);
    }
    const long total = vfs_.ops();
    ASSERT_GT(total, 20);
    vfs_.uninstall();
    TearDown();
    SetUp();  // the store as it was before the run

    for (storetest::Fault fault : {storetest::Fault::once, storetest::Fault::fromThenOn}) {
      for (long n = 1; n <= total; ++n) {
        SCOPED_TRACE((fault == storetest::Fault::once ? "once at operation " : "from operation ") + std::to_string(n) +
                     (fullSync ? ", full sync" : ""));
        vfs_.install();
        vfs_.arm(fault, n);
        int reported = 0;
        {
          SqlitePrefs prefs(file_, o);
          reported = play(prefs);
        }
        vfs_.disarm();
        vfs_.uninstall();
        ASSERT_TRUE(holdsAPrefix(stored(), reported));
        ++survived;
        TearDown();
        SetUp();
      }
    }
  }
  std::printf("%d injected faults survived\n", survived);
}

TEST_F(StoreFaults, APowerCutAtAnyPointOfARunKeepsAPrefixOfItsCommits) {
  vfs_.install();
  vfs_.arm(storetest::Fault::none, 0);
  { SqlitePrefs prefs(file_, quick()); play(prefs); }
  const long total = vfs_.ops();
  vfs_.uninstall();
  TearDown();
  SetUp();

  int survived = 0;
  for (bool fullSync : {false, true}) {
    for (long n = 1; n <= total + 1; ++n) {
      SCOPED_TRACE("power cut at operation " + std::to_string(n) + (fullSync ? ", full sync" : ""));
      vfs_.install();
      vfs_.arm(storetest::Fault::fromThenOn, n);
      int reported = 0;
      {
        SqlitePrefsOptions o = quick();
        o.syncFull = fullSync;
        SqlitePrefs prefs(file_, o);
        reported = play(prefs);
      }
      vfs_.disarm();
      vfs_.powerCut();
      vfs_.uninstall();
      // Without a flush per commit the last commits may go with the power;
      // with one, every reported commit stays.
      ASSERT_TRUE(holdsAPrefix(stored(), fullSync ? reported : 0));
      ++survived;
      TearDown();
      SetUp();
    }
  }
  std::printf("%d power cuts survived\n", survived);
}

TEST_F(StoreFaults, AStoreThatCannotBeWrittenIsReadAndWrittenOverOnceItCan) {
  vfs_.install();
  vfs_.refuseWrites(true);
  SqlitePrefs prefs(file_, quick());
  EXPECT_EQ(prefs.values(), kBefore) << "its values are used";
  EXPECT_FALSE(prefs.savingProblem().empty());
  kRun[0](prefs);
  kRun[2](prefs);
  prefs.save();
  EXPECT_TRUE(prefs.dirty());
  vfs_.refuseWrites(false);
  prefs.save();
  EXPECT_FALSE(prefs.dirty());
  EXPECT_TRUE(prefs.savingProblem().empty());
  vfs_.uninstall();
  Values want = kBefore;
  want["coins"] = int32_t{780};
  want["sessions"] = int32_t{1};
  EXPECT_EQ(stored(), want);
}

// Holds a store so that nobody else can even read it, for a while.
class ExclusiveHold {
public:
  ExclusiveHold(const std::filesystem::path& file, int millis) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM prefs;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    thread_ = std::thread([this, millis] {
      std::this_thread::sleep_for(std::chrono::milliseconds(millis));
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db_);
    });
  }
  ~ExclusiveHold() { thread_.join(); }

private:
  sqlite3* db_ = nullptr;
  std::thread thread_;
};

TEST_F(StoreFaults, AStoreBusyAtStartIsWaitedForAndRead) {
  ExclusiveHold hold(file_, 700);
  SqlitePrefs prefs(file_, {.openWaitMs = 5000});
  EXPECT_EQ(prefs.values(), kBefore);
  EXPECT_TRUE(prefs.savingProblem().empty());
  EXPECT_EQ(storetest::logCount("waiting for " + file_.string()), 1u) << storetest::logText();
}

// The store cannot be read when the game starts and can be soon after: the
// defaults the game makes at start must not go over the progress in it.
TEST_F(StoreFaults, AStoreUnreadableAtStartIsLeftUntouchedForTheRun) {
  vfs_.install();
  vfs_.arm(storetest::Fault::fromThenOn, 1);
  {
    SqlitePrefs prefs(file_, quick());
    vfs_.disarm();
    EXPECT_TRUE(prefs.values().empty());
    EXPECT_FALSE(prefs.readError().empty());
    EXPECT_FALSE(prefs.savingProblem().empty());
    play(prefs);
    EXPECT_TRUE(prefs.dirty());
  }
  vfs_.uninstall();
  EXPECT_EQ(stored(), kBefore);
  EXPECT_EQ(storetest::logCount("it is left as it is"), 1u) << storetest::logText();
}

TEST_F(StoreFaults, AStoreMadeByAnotherProgramDuringARunWithoutOneIsNotWrittenOver) {
  const std::filesystem::path later = dir_ / "later" / "prefs.db";
  SqlitePrefs prefs(later, quick());
  ASSERT_FALSE(prefs.isOpen());
  play(prefs);
  std::filesystem::create_directory(later.parent_path());
  { SqlitePrefs other(later); other.setInt("coins", 777); }
  prefs.setInt("coins", 5);
  prefs.save();
  EXPECT_TRUE(prefs.dirty());
  EXPECT_FALSE(prefs.savingProblem().empty());
  SqlitePrefs reader(later);
  EXPECT_EQ(reader.values(), (Values{{"coins", int32_t{777}}}));
}

TEST_F(StoreFaults, ASecondCopyOfTheGameOnTheSameFolderReadsButDoesNotWrite) {
  SqlitePrefs first(file_, {.lockFolder = true});
  first.setInt("coins", 900);
  first.save();
  {
    SqlitePrefs second(file_, {.lockFolder = true});
    EXPECT_EQ(second.getInt("coins"), 900);
    EXPECT_NE(second.savingProblem().find("another copy of the game"), std::string::npos);
    second.setInt("coins", 1);
    second.save();
    EXPECT_TRUE(second.dirty());
  }
  first.setInt("level1:4", 1);
  first.save();
  EXPECT_FALSE(first.dirty());
  Values want = kBefore;
  want["coins"] = int32_t{900};
  want["level1:4"] = int32_t{1};
  EXPECT_EQ(stored(), want);
}

TEST_F(StoreFaults, LookingAtAStoreChangesNothing) {
  auto listing = [&] {
    std::map<std::string, std::string> files;
    for (auto& e : std::filesystem::directory_iterator(dir_)) files[e.path().filename()] = storetest::readBytes(e.path());
    return files;
  };
  const auto before = listing();
  {
    SqlitePrefs look(file_, {.readOnly = true});
    EXPECT_EQ(look.values(), kBefore);
    look.setInt("coins", 1);
  }
  EXPECT_EQ(listing(), before);
  storetest::writeBytes(file_, "not a store at all");
  const auto broken = listing();
  {
    SqlitePrefs look(file_, {.readOnly = true});
    EXPECT_FALSE(look.readError().empty());
    EXPECT_TRUE(look.values().empty());
  }
  EXPECT_EQ(listing(), broken);
}

}  // namespace
