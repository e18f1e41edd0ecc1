/*
 * Runs the SQLite preference store against real files and checks what a later opening reads back.
 * A typical test fills a store in an inner block, lets save() or the end of the block commit it,
 * then opens another store on the same path and compares its values with a map. Other tests first
 * damage the file, hold its write lock, limit its size or kill the writer. Tests that need a crash
 * or a process-wide limit fork a child with a store of its own, and the parent waits for the child
 * before opening the file.
 */
#include "engine/store/sqlite_prefs.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <regex>
#include <thread>

#include "store/store_fixture.h"

namespace {

using engine::PrefValue;
using engine::SqlitePrefs;
using storetest::TempDirTest;

class SqlitePrefsTest : public TempDirTest {};

TEST_F(SqlitePrefsTest, ValuesSurviveReopenWithTheirTypes) {
  // Used below both as a key and as a value; its quotes would break a statement pasted together
  // from strings.
  const std::string nasty = "it's \"quoted\"'); DROP TABLE prefs; --";
  const std::map<std::string, PrefValue> expected = {
      {"SoundBoolean", int32_t{1}},
      {"min", std::numeric_limits<int32_t>::min()},
      {"max", std::numeric_limits<int32_t>::max()},
      {"volume", 0.1f},
      {"tiny", std::numeric_limits<float>::denorm_min()},
      {"far", -std::numeric_limits<float>::infinity()},
      {"system", std::string("line one\nline two \xc3\xa9")},
      {"empty", std::string()},
      {"withNul", std::string("a\0b", 3)},
      {"digits", std::string("12")},  // must not come back as the integer 12
      {nasty, std::string(nasty)},
      {std::string("k\0ey", 4), int32_t{7}},
  };
  {
    SqlitePrefs prefs(file_);
    ASSERT_TRUE(prefs.isOpen());
    for (const auto& [key, value] : expected) {
      // Picks the setter from the type held in the variant, so the map alone decides how each key
      // is stored.
      std::visit(
          [&prefs, &key](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int32_t>) prefs.setInt(key, v);
            if constexpr (std::is_same_v<T, float>) prefs.setFloat(key, v);
            if constexpr (std::is_same_v<T, std::string>) prefs.setString(key, v);
          },
          value);
    }
    // Kept out of the expected map because NaN never equals itself and the comparison of the maps
    // would fail. SQLite also turns a bound NaN into NULL, so the type is checked as well as the
    // value.
    prefs.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    prefs.save();
    EXPECT_FALSE(prefs.dirty());
  }
  SqlitePrefs again(file_);
  ASSERT_TRUE(again.isOpen());
  EXPECT_TRUE(again.movedAside().empty());
  auto values = again.values();
  ASSERT_TRUE(values.count("nan"));
  ASSERT_TRUE(std::holds_alternative<float>(values["nan"]));
  EXPECT_TRUE(std::isnan(std::get<float>(values["nan"])));
  values.erase("nan");
  EXPECT_EQ(values, expected);
  // Asked for as an integer, a string gives the caller's default, even when its text is a number.
  EXPECT_EQ(again.getInt("digits", -1), -1);
  EXPECT_EQ(again.getString("digits"), "12");
}

TEST_F(SqlitePrefsTest, ChangingTheTypeOfAKeyIsKept) {
  {
    SqlitePrefs prefs(file_);
    prefs.setInt("k", 5);
    // The integer has to be in the file first, so that the second save replaces a stored row of
    // another type.
    prefs.save();
    prefs.setString("k", "five");
    prefs.save();
  }
  SqlitePrefs again(file_);
  EXPECT_EQ(again.values(), (std::map<std::string, PrefValue>{{"k", std::string("five")}}));
}

TEST_F(SqlitePrefsTest, DeletedKeyStaysDeletedAfterReopen) {
  {
    SqlitePrefs prefs(file_);
    prefs.setInt("a", 1);
    prefs.setInt("b", 2);
    prefs.setString("c", "three");
    prefs.save();
    prefs.deleteKey("b");
    prefs.save();
  }
  SqlitePrefs again(file_);
  EXPECT_EQ(again.values(), (std::map<std::string, PrefValue>{{"a", int32_t{1}}, {"c", std::string("three")}}));
}

TEST_F(SqlitePrefsTest, DeleteAllThenReopen) {
  {
    SqlitePrefs prefs(file_);
    for (int i = 0; i < 20; ++i) prefs.setInt("level" + std::to_string(i), i);
    prefs.save();
    prefs.deleteAll();
    prefs.save();
  }
  {
    SqlitePrefs again(file_);
    EXPECT_TRUE(again.values().empty());
    // Cleared and refilled within one commit: only the new keys remain.
    again.setInt("old", 1);
    // Puts the key into the file, so that the deleteAll() below has a stored row to clear and not
    // just a pending change.
    again.save();
    again.deleteAll();
    again.setInt("level1:2", 0);
    again.save();
  }
  SqlitePrefs last(file_);
  EXPECT_EQ(last.values(), (std::map<std::string, PrefValue>{{"level1:2", int32_t{0}}}));
}

TEST_F(SqlitePrefsTest, PendingChangesAreWrittenWhenTheStoreCloses) {
  {
    SqlitePrefs prefs(file_);
    prefs.setInt("score", 42);
  }
  SqlitePrefs again(file_);
  EXPECT_EQ(again.getInt("score"), 42);
}

TEST_F(SqlitePrefsTest, EachSaveIsOneTransaction) {
  SqlitePrefs prefs(file_);
  for (int i = 0; i < 50; ++i) prefs.setInt("k" + std::to_string(i), i);
  // Commits the k keys, so the deletions counted below remove rows that exist.
  prefs.save();

  const uint64_t before = prefs.transactions();
  for (int i = 0; i < 100; ++i) prefs.setString("t" + std::to_string(i), "v");
  for (int i = 0; i < 10; ++i) prefs.deleteKey("k" + std::to_string(i));
  prefs.save();
  // 100 new strings and 10 deletions together raise the count by one.
  EXPECT_EQ(prefs.transactions(), before + 1);

  prefs.save();  // nothing changed: no transaction at all
  EXPECT_EQ(prefs.transactions(), before + 1);

  prefs.deleteAll();
  prefs.setInt("fresh", 1);
  prefs.save();
  EXPECT_EQ(prefs.transactions(), before + 2);
}

// The child commits rounds of many keys, all holding the round number, and
// reports each finished round through a pipe until it is killed.
TEST_F(SqlitePrefsTest, ProcessKilledWhileWritingLeavesOneWholeCommit) {
  constexpr int kKeys = 40;
  // Commits reported before the kill, and a pause that lets the kill land at
  // different points of a commit rather than always just after a report.
  const std::pair<int, int> kills[] = {{1, 150}, {37, 700}, {150, 1300}, {400, 2900}, {60, 333}, {90, 1777}};
  // The round found after the previous kill. The file is kept between kills, so each child goes on
  // from there.
  int32_t lastSeen = 0;
  for (auto [round, pauseMicros] : kills) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      // Opened after the fork, because an SQLite connection must not be carried from one process
      // into another.
      SqlitePrefs prefs(file_);
      for (int32_t i = prefs.getInt("k0") + 1;; ++i) {
        for (int k = 0; k < kKeys; ++k) prefs.setInt("k" + std::to_string(k), i);
        // Halves of whole numbers this small are exact in a float, so the parent can compare with
        // equality.
        prefs.setFloat("half", static_cast<float>(i) * 0.5f);
        // The text grows by a dot each round up to 499 dots, which varies the size of the commits.
        prefs.setString("text", "round " + std::to_string(i) + std::string(static_cast<size_t>(i % 500), '.'));
        // The key is missing after rounds 7, 14, 21 and present after the others, so a deletion is
        // part of the commit being tested too.
        if (i % 7 == 0) {
          prefs.deleteKey("odd");
        } else {
          prefs.setInt("odd", i);
        }
        prefs.save();
        if (prefs.dirty()) _exit(3);
        // Sent only after the commit is done; this order is what lets the parent demand that every
        // reported round is in the file.
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
      }
    }
    // With its own writing end still open the parent would never see the end of the pipe, and the
    // draining loop below would hang.
    close(fds[1]);
    int32_t reported = lastSeen;
    for (int seen = 0; seen < round;) {
      int32_t v;
      ssize_t n = read(fds[0], &v, sizeof v);
      ASSERT_EQ(n, static_cast<ssize_t>(sizeof v)) << "writer died early";
      reported = v;
      ++seen;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    // Collects reports sent before the kill but not yet read. Without them the reported round
    // could lag far behind, and the limit of one extra commit would not hold.
    int32_t v;
    while (read(fds[0], &v, sizeof v) == static_cast<ssize_t>(sizeof v)) reported = v;
    close(fds[0]);
    int status = 0;
    // The child must be gone, and its file locks with it, before the store is opened here.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer exited with " << status;

    SqlitePrefs prefs(file_);
    ASSERT_TRUE(prefs.isOpen());
    EXPECT_TRUE(prefs.movedAside().empty());
    const int32_t stored = prefs.getInt("k0");
    // Every reported commit survives; at most one more may have finished
    // between the last report and the kill.
    EXPECT_GE(stored, reported);
    EXPECT_LE(stored, reported + 1);
    // All keys must hold the same round. For 14 that means every k key is 14, half is 7.0, the
    // text ends in 14 dots and odd is missing.
    for (int k = 0; k < kKeys; ++k) ASSERT_EQ(prefs.getInt("k" + std::to_string(k)), stored) << "key " << k;
    EXPECT_EQ(prefs.getFloat("half"), static_cast<float>(stored) * 0.5f);
    EXPECT_EQ(prefs.getString("text"), "round " + std::to_string(stored) + std::string(stored % 500, '.'));
    EXPECT_EQ(prefs.hasKey("odd"), stored % 7 != 0);
    if (stored % 7 != 0) {
      EXPECT_EQ(prefs.getInt("odd"), stored);
    }
    lastSeen = stored;
  }
}

// A store file whose contents come from a foreign source.
struct BrokenCase {
  const char* name;
  // Writes the broken file at the given path; a plain function pointer is enough because the
  // lambdas below capture nothing.
  void (*make)(const std::filesystem::path& file);
};

void makeStoreWithRows(const std::filesystem::path& file) {
  SqlitePrefs prefs(file);
  // No save() here: closing the store commits the rows. Their 400 values of 200 characters make
  // 80,000 bytes, well over the 32,768 that the damage case asks for.
  for (int i = 0; i < 400; ++i) prefs.setString("key" + std::to_string(i), std::string(200, 'x'));
}

const BrokenCase kBrokenCases[] = {
    {"garbage", [](const std::filesystem::path& f) { storetest::writeBytes(f, "this is not a database\n\x01\x02"); }},
    {"garbage_big",
     [](const std::filesystem::path& f) {
       std::string bytes(64 * 1024, '\0');
       // A repeatable pattern instead of random bytes: i = 1 gives 7919 >> 3 = 989, stored as its
       // low byte, 221.
       for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
       storetest::writeBytes(f, bytes);
     }},
    {"foreign_tables",
     [](const std::filesystem::path& f) {
       storetest::execSql(f, "CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO users VALUES(1,'x');");
     }},
    {"foreign_prefs_table",
     [](const std::filesystem::path& f) { storetest::execSql(f, "CREATE TABLE prefs(id INTEGER, data BLOB);"); }},
    {"our_marker_other_columns",
     [](const std::filesystem::path& f) {
       storetest::execSql(f, "CREATE TABLE prefs(name TEXT, data BLOB); PRAGMA application_id=1196446278;"
                             "PRAGMA user_version=1;");
     }},
    {"unknown_format_version",
     [](const std::filesystem::path& f) {
       makeStoreWithRows(f);
       // The 400 rows stay intact and only the version number changes; the file still has to go
       // aside whole.
       storetest::execSql(f, "PRAGMA user_version=9;");
     }},
    {"damaged_pages",
     [](const std::filesystem::path& f) {
       makeStoreWithRows(f);
       std::string bytes = storetest::readBytes(f);
       ASSERT_GT(bytes.size(), 8u * 4096u);
       // Overwrites bytes 12288 to 24575 and leaves the start of the file alone, so the header
       // still looks like a database and the damage shows only further in.
       for (size_t i = 3 * 4096; i < 6 * 4096; ++i) bytes[i] = static_cast<char>(0xA5 ^ (i & 0xff));
       storetest::writeBytes(f, bytes);
     }},
    {"truncated",
     [](const std::filesystem::path& f) {
       makeStoreWithRows(f);
       // Keeps the first 12288 bytes, whose header still describes the longer file.
       std::filesystem::resize_file(f, 3 * 4096);
     }},
};

class BrokenFileTest : public TempDirTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenFileTest, IsMovedAsideAndAFreshStoreIsMade) {
  GetParam().make(file_);
  // Read before the store touches the file, to compare with the moved copy.
  const std::string original = storetest::readBytes(file_);

  {
    SqlitePrefs prefs(file_);
    const std::string log = storetest::logText();
    ASSERT_TRUE(prefs.isOpen());
    EXPECT_TRUE(prefs.values().empty());
    ASSERT_FALSE(prefs.movedAside().empty());
    EXPECT_NE(log.find("not a readable preference store"), std::string::npos) << log;
    EXPECT_NE(log.find(prefs.movedAside().string()), std::string::npos) << log;
    // Eight digits, six digits, and a further number only where it is needed to keep names apart.
    EXPECT_TRUE(std::regex_match(prefs.movedAside().filename().string(),
                                 std::regex(R"(prefs\.db\.broken-\d{8}-\d{6}(-\d+)?)")))
        << prefs.movedAside();
    // Compared inside EXPECT_TRUE so that a failure does not print the whole binary contents.
    EXPECT_TRUE(storetest::readBytes(prefs.movedAside()) == original) << "the broken file must be kept as it was";
    prefs.setInt("after", 1);
    prefs.save();
    EXPECT_FALSE(prefs.dirty());
  }
  SqlitePrefs again(file_);
  // The store made in place of the broken one must itself be accepted on the next opening.
  EXPECT_TRUE(again.movedAside().empty());
  EXPECT_EQ(again.values(), (std::map<std::string, PrefValue>{{"after", int32_t{1}}}));
}

// GoogleTest allows only letters, digits and underscores in these names, and they must be unique;
// new cases have to follow that.
INSTANTIATE_TEST_SUITE_P(Files, BrokenFileTest, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqlitePrefsTest, EmptyFileBecomesAStoreWithoutBeingMoved) {
  // SQLite takes a file of zero bytes for an empty database, so there is nothing to rescue.
  storetest::writeBytes(file_, "");
  {
    SqlitePrefs prefs(file_);
    ASSERT_TRUE(prefs.isOpen());
    EXPECT_TRUE(prefs.movedAside().empty());
    prefs.setInt("a", 1);
  }
  SqlitePrefs again(file_);
  EXPECT_EQ(again.getInt("a"), 1);
}

// There is no pause between the two openings, so they can fall within the same second, and the
// second file must still get a name of its own.
TEST_F(SqlitePrefsTest, BreakingTwiceInOneSecondKeepsBothFiles) {
  std::filesystem::path first, second;
  storetest::writeBytes(file_, "first garbage");
  { first = SqlitePrefs(file_).movedAside(); }
  storetest::writeBytes(file_, "second garbage");
  { second = SqlitePrefs(file_).movedAside(); }
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(storetest::readBytes(first), "first garbage");
  EXPECT_EQ(storetest::readBytes(second), "second garbage");
}

// A game that died leaves its last commits in the write-ahead log beside the
// file. When the file itself is then damaged, the log goes aside with it,
// untouched, and the fresh store starts without it.
TEST_F(SqlitePrefsTest, LogLeftBesideABrokenFileGoesAsideWithIt) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Neither deleted nor closed: closing the last connection would normally copy the log into the
    // file and remove it.
    auto* prefs = new SqlitePrefs(file_);  // never closed, like a crash
    for (int i = 0; i < 30; ++i) prefs->setInt("k" + std::to_string(i), i);
    prefs->save();
    // Everything so far into the file itself, so the log only holds the
    // pages of the last commit and not the file's first page.
    sqlite3* other = nullptr;
    if (sqlite3_open(file_.c_str(), &other) != SQLITE_OK) _exit(2);
    if (sqlite3_exec(other, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) != SQLITE_OK) _exit(3);
    // The first connection is still open, so this close does not remove the log.
    sqlite3_close(other);
    prefs->setInt("k3", 333);
    prefs->save();
    // Ends the process without running destructors; the exit status tells the parent whether the
    // last commit went through.
    _exit(prefs->dirty() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::filesystem::path wal = file_.string() + "-wal";
  ASSERT_TRUE(std::filesystem::exists(wal));
  const std::string walBytes = storetest::readBytes(wal);
  // Two pages' worth of one repeated byte, with no database header left.
  storetest::writeBytes(file_, std::string(8192, '\x5a'));

  std::filesystem::path moved;
  {
    SqlitePrefs prefs(file_);
    ASSERT_TRUE(prefs.isOpen());
    moved = prefs.movedAside();
    ASSERT_FALSE(moved.empty());
    EXPECT_TRUE(prefs.values().empty());
    prefs.setInt("fresh", 1);
  }
  // The log takes the moved file's new name plus -wal, so the two still belong together.
  EXPECT_TRUE(storetest::readBytes(moved.string() + "-wal") == walBytes);
  SqlitePrefs again(file_);
  EXPECT_TRUE(again.movedAside().empty());
  // Had the old log stayed beside the new file, k3 or other old keys might have come back.
  EXPECT_EQ(again.values(), (std::map<std::string, PrefValue>{{"fresh", int32_t{1}}}));
}

// Holds the write lock of a store file from a connection of its own.
class WriteLock {
public:
  explicit WriteLock(const std::filesystem::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    // Takes the write lock at once, where a plain BEGIN would wait for the first write. In
    // write-ahead mode others can still read.
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~WriteLock() { release(); }
  void release() {
    // Tests release early and the destructor calls this again, so a second call must do nothing.
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

private:
  sqlite3* db_ = nullptr;
};

// Another process holds the write lock: commits fail, the changes wait in
// memory, and the first commit after the lock is gone writes all of them.
TEST_F(SqlitePrefsTest, CommitBlockedByAnotherWriterIsRetried) {
  // A wait of 10 ms makes a blocked commit fail quickly, and a retry delay of 0 lets the very next
  // save() try again.
  SqlitePrefs prefs(file_, {.syncFull = false, .busyTimeoutMs = 10, .retryDelayMs = 0});
  prefs.setInt("before", 1);
  prefs.save();

  WriteLock lock(file_);

  engine::Log::clear();
  prefs.setInt("a", 1);
  prefs.save();
  EXPECT_TRUE(prefs.dirty());
  prefs.setString("b", "two");
  // The key is already in the file, so a pending deletion has to outlast the failed commits just
  // as the new values do.
  prefs.deleteKey("before");
  prefs.save();
  EXPECT_TRUE(prefs.dirty());
  // One report for the run of failures.
  EXPECT_EQ(storetest::logCount("could not write"), 1u) << storetest::logText();

  lock.release();

  engine::Log::clear();
  prefs.save();
  EXPECT_FALSE(prefs.dirty());
  EXPECT_EQ(storetest::logCount("written to " + file_.string() + " again"), 1u) << storetest::logText();

  SqlitePrefs reader(file_);
  EXPECT_EQ(reader.values(), (std::map<std::string, PrefValue>{{"a", int32_t{1}}, {"b", std::string("two")}}));
}

// Frame-end commits come every frame; after a failure they leave the file
// alone for a while instead of waiting on it each frame.
TEST_F(SqlitePrefsTest, AfterAFailureCommitsWaitBeforeTryingAgain) {
  SqlitePrefs prefs(file_, {.syncFull = false, .busyTimeoutMs = 10, .retryDelayMs = 800});
  WriteLock lock(file_);
  prefs.setInt("a", 1);
  prefs.save();
  ASSERT_TRUE(prefs.dirty());
  lock.release();

  // The lock is gone by now, so only the 800 ms delay can keep the next save() from writing.
  const uint64_t before = prefs.transactions();
  prefs.save();
  EXPECT_TRUE(prefs.dirty()) << "tried again at once";
  EXPECT_EQ(prefs.transactions(), before);

  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  prefs.save();
  EXPECT_FALSE(prefs.dirty());
}

TEST_F(SqlitePrefsTest, ClosingWritesEvenWhileWaitingToRetry) {
  {
    // A delay of a minute is far longer than the test, so the value can only reach the file when
    // the store closes.
    SqlitePrefs prefs(file_, {.syncFull = false, .busyTimeoutMs = 10, .retryDelayMs = 60 * 1000});
    WriteLock lock(file_);
    prefs.setInt("a", 1);
    prefs.save();
    ASSERT_TRUE(prefs.dirty());
    lock.release();
  }
  SqlitePrefs again(file_);
  EXPECT_EQ(again.getInt("a"), 1);
}

// A full disk, made with a file size limit in a child process: the large
// write fails, and succeeds unchanged once there is room again.
TEST_F(SqlitePrefsTest, CommitThatRunsOutOfSpaceIsRetried) {
  const std::string big(2 * 1024 * 1024, 'z');
  // The size limit applies to a whole process, so it is set in a child and cannot disturb the
  // other tests.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default this signal kills a process that passes the limit; ignored, the write returns an
    // error instead.
    signal(SIGXFSZ, SIG_IGN);
    SqlitePrefs prefs(file_, {.syncFull = false, .busyTimeoutMs = 10, .retryDelayMs = 0});
    prefs.setInt("small", 1);
    prefs.save();
    if (prefs.dirty()) _exit(10);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tight = old;
    // 256 KiB against a value of 2 MiB. Only the soft limit is lowered, so it can be raised again
    // afterwards.
    tight.rlim_cur = 256 * 1024;
    if (setrlimit(RLIMIT_FSIZE, &tight) != 0) _exit(11);
    prefs.setString("big", big);
    prefs.save();
    if (!prefs.dirty()) _exit(12);  // the limit did not bite
    // The value must stay readable from memory although its commit failed.
    if (prefs.getString("big") != big) _exit(13);
    if (setrlimit(RLIMIT_FSIZE, &old) != 0) _exit(14);
    prefs.save();
    if (prefs.dirty()) _exit(15);
    // Skips the destructor, so what the parent finds was written by save() and not on closing.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_EQ(WEXITSTATUS(status), 0);
  SqlitePrefs prefs(file_);
  EXPECT_EQ(prefs.getInt("small"), 1);
  EXPECT_EQ(prefs.getString("big"), big);
}

// No folder to open the file in: the game runs on from memory and the store
// is written in full as soon as the folder exists.
TEST_F(SqlitePrefsTest, UnopenableFileKeepsValuesInMemoryUntilItCanBeWritten) {
  // SQLite creates a missing file but not a missing folder, so opening fails until the folder is
  // made below.
  const std::filesystem::path later = dir_ / "not-yet" / "prefs.db";
  SqlitePrefs prefs(later, {.syncFull = false, .busyTimeoutMs = 10, .retryDelayMs = 0});
  EXPECT_FALSE(prefs.isOpen());
  prefs.setInt("a", 1);
  prefs.save();
  EXPECT_TRUE(prefs.dirty());
  EXPECT_EQ(prefs.getInt("a"), 1);
  EXPECT_EQ(storetest::logCount("cannot open " + later.string()), 1u) << storetest::logText();

  std::filesystem::create_directory(later.parent_path());
  prefs.setString("b", "x");
  prefs.save();
  EXPECT_FALSE(prefs.dirty());
  EXPECT_TRUE(prefs.isOpen());

  SqlitePrefs reader(later);
  EXPECT_EQ(reader.values(), (std::map<std::string, PrefValue>{{"a", int32_t{1}}, {"b", std::string("x")}}));
}

TEST_F(SqlitePrefsTest, RowsOutsideOurTypesAreSkipped) {
  { SqlitePrefs prefs(file_); prefs.setInt("keep", 3); }
  // 5000000000 is beyond the int32 maximum of 2147483647, and a blob is none of the three stored
  // types.
  storetest::execSql(file_, "INSERT INTO prefs VALUES('wide', 5000000000); INSERT INTO prefs VALUES('raw', x'00ff');");
  SqlitePrefs prefs(file_);
  const std::string log = storetest::logText();
  // Rows like these are passed over one by one and logged by key; they do not make the whole file
  // count as broken.
  EXPECT_TRUE(prefs.movedAside().empty());
  EXPECT_EQ(prefs.values(), (std::map<std::string, PrefValue>{{"keep", int32_t{3}}}));
  EXPECT_NE(log.find("wide"), std::string::npos) << log;
  EXPECT_NE(log.find("raw"), std::string::npos) << log;
}

}  // namespace
