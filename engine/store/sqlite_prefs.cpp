#include "engine/store/sqlite_prefs.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "engine/core/log.h"

namespace engine {

namespace {

// Marks a file as one of our stores, so a database that some other program left
// under the same name is recognised as foreign rather than written into.
constexpr int32_t kApplicationId = 0x47505246;
constexpr int kSchemaVersion = 1;

// A column without a declared type keeps each value exactly as bound: integers,
// floats and texts come back with the type they were stored with.
constexpr const char* kCreateTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

bool isBrokenCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string describe(sqlite3* db, int rc) {
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return msg + " (code " + std::to_string(rc) + ")";
}

// Runs one fixed statement to the end; `first` gets the first column of the
// first row when asked for.
int runSql(sqlite3* db, const char* sql, std::string* first = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return rc;
  }
  bool gotFirst = false;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (first && !gotFirst) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      *first = text ? reinterpret_cast<const char*>(text) : "";
      gotFirst = true;
    }
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int readInt(sqlite3* db, const char* sql, long long& out) {
  std::string text;
  int rc = runSql(db, sql, &text);
  if (rc == SQLITE_OK) out = std::atoll(text.c_str());
  return rc;
}

std::string timeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &utc);
  return buf;
}

}  // namespace

namespace {

// A file with nothing in it holds no values that could be lost.
bool holdsSomething(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(p, ec) && (!std::filesystem::is_regular_file(p, ec) || std::filesystem::file_size(p, ec) > 0);
}

// The file as a read-only URI. SQLite makes a log and shared memory beside a
// store it reads unless told the file cannot change, which holds while no log
// is there: then nobody is writing it.
std::string readOnlyUri(const std::filesystem::path& p, bool immutable) {
  std::string uri = "file:";
  for (unsigned char c : p.string()) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri + (immutable ? "?mode=ro&immutable=1" : "?mode=ro");
}

// A log left by a game that died, without the shared memory a running one
// keeps: read from copies, so that reading it makes no file beside it.
struct CopiedStore {
  std::filesystem::path dir;
  ~CopiedStore() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  bool make(const std::filesystem::path& file) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "prefs-read-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return false;
    dir = tmpl;
    std::error_code ec;
    std::filesystem::copy_file(file, dir / "prefs.db", ec);
    if (!ec) std::filesystem::copy_file(file.string() + "-wal", dir / "prefs.db-wal", ec);
    return !ec;
  }
};

}  // namespace

SqlitePrefs::SqlitePrefs(std::filesystem::path file, SqlitePrefsOptions options)
    : path_(std::move(file)), options_(options) {
  struct OpeningDone {
    bool& opening;
    ~OpeningDone() { opening = false; }
  } openingDone{opening_};
  Rows rows;
  std::string why;
  auto load = [&] {
    for (auto& [key, value] : rows) loadValue(key, std::move(value));
  };
  if (options_.lockFolder && !takeFolderLock()) {
    options_.readOnly = true;
    Log::warning("another copy of the game is using " + path_.parent_path().string() +
                 "; this one reads its progress but does not save");
    savingProblem_ = "another copy of the game is running";
  }
  if (options_.readOnly) {
    mode_ = Mode::untouched;
    if (holdsSomething(path_) && !readWithoutWriting(rows, why)) {
      readError_ = why;
      Log::error(path_.string() + " cannot be read: " + why);
    }
    load();
    return;
  }
  if (openOrReplace(rows, why)) {
    sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
    load();
    return;
  }
  if (!holdsSomething(path_)) {
    mode_ = Mode::noFile;
    reportFailure("cannot open " + path_.string() + ": " + why);
    return;
  }
  std::string readWhy;
  if (readWithoutWriting(rows, readWhy)) {
    load();
    reportFailure("cannot write " + path_.string() + " (" + why + "), its values were read");
    return;
  }
  readError_ = readWhy;
  leaveUntouched(path_.string() + " cannot be read (" + readWhy + "); it is left as it is",
                 "the progress file cannot be read");
}

SqlitePrefs::~SqlitePrefs() {
  retryAt_ = {};
  save();
  closeFile();
  if (folderLock_ >= 0) ::close(folderLock_);
}

void SqlitePrefs::leaveUntouched(const std::string& problem, const std::string& forPlayer) {
  closeFile();
  mode_ = Mode::untouched;
  Log::error(problem + "; nothing is saved in this run, the values stay in memory");
  savingProblem_ = forPlayer;
}

bool SqlitePrefs::takeFolderLock() {
  std::filesystem::path dir = path_.parent_path();
  if (dir.empty()) dir = ".";
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // no folder yet: nobody else can be using it
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return !held;
  }
  folderLock_ = fd;
  return true;
}

void SqlitePrefs::waitWhileBusy() {
  if (!opening_) {
    sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
    return;
  }
  sqlite3_busy_handler(
      db_,
      [](void* self, int tries) {
        auto* s = static_cast<SqlitePrefs*>(self);
        constexpr int kStepMs = 10;
        if (tries * kStepMs >= s->options_.openWaitMs) return 0;
        if (!s->toldWaiting_ && tries * kStepMs >= 200) {
          s->toldWaiting_ = true;
          Log::info("waiting for " + s->path_.string() + ": another program is using it");
        }
        sqlite3_sleep(kStepMs);
        return 1;
      },
      this);
}

bool SqlitePrefs::readWithoutWriting(Rows& rows, std::string& why) {
  closeFile();
  rows.clear();
  std::error_code ec;
  const bool hasLog = std::filesystem::exists(path_.string() + "-wal", ec);
  const bool hasShared = std::filesystem::exists(path_.string() + "-shm", ec);
  CopiedStore copy;
  std::filesystem::path source = path_;
  if (hasLog && !hasShared) {
    if (!copy.make(path_)) {
      why = "cannot copy it with its log for reading";
      return false;
    }
    source = copy.dir / "prefs.db";
  }
  int rc = sqlite3_open_v2(readOnlyUri(source, !hasLog).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  OpenResult kind = OpenResult::ok;
  bool empty = false;
  bool ok = false;
  if (rc != SQLITE_OK) {
    why = describe(db_, rc);
  } else {
    sqlite3_extended_result_codes(db_, 1);
    waitWhileBusy();
    ok = inspect(empty, why, kind) && (empty || (checkIntegrity(why, kind) && readRows(rows, why, kind)));
    if (!ok && kind == OpenResult::broken) why = "not a readable preference store: " + why;
  }
  closeFile();
  if (!ok) rows.clear();
  return ok;
}

bool SqlitePrefs::openOrReplace(Rows& rows, std::string& why) {
  OpenResult r = openFile(rows, why);
  if (r == OpenResult::ok) return true;
  closeFile();
  rows.clear();
  if (r == OpenResult::failed) return false;

  std::string brokenWhy = why;
  if (!moveAside()) {
    why = "not a readable preference store (" + brokenWhy + ") and it could not be moved aside";
    return false;
  }
  Log::warning(path_.string() + " is not a readable preference store (" + brokenWhy + "); moved it to " +
               movedAside_.string() + " and started a fresh one");
  r = openFile(rows, why);
  if (r == OpenResult::ok) return true;
  closeFile();
  rows.clear();
  return false;
}

SqlitePrefs::OpenResult SqlitePrefs::openFile(Rows& rows, std::string& why) {
  closeFile();
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    why = describe(db_, rc);
    return OpenResult::failed;
  }
  sqlite3_extended_result_codes(db_, 1);
  waitWhileBusy();
  // Closing would fold a leftover write-ahead log into the file; a file we end
  // up moving aside must go with its log as they were.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  // Everything is checked before anything is written: a file that turns out
  // foreign or damaged is moved aside exactly as it was found.
  OpenResult kind = OpenResult::ok;
  bool empty = false;
  if (!inspect(empty, why, kind)) return kind;
  if (!empty) {
    if (!prepareStatements(why, kind)) return kind;
    if (!checkIntegrity(why, kind)) return kind;
    if (!readRows(rows, why, kind)) return kind;
  }

  std::string mode;
  rc = runSql(db_, "PRAGMA journal_mode=WAL", &mode);
  if (rc != SQLITE_OK) {
    why = describe(db_, rc);
    return isBrokenCode(rc) ? OpenResult::broken : OpenResult::failed;
  }
  if (mode != "wal") Log::warning(path_.string() + ": write-ahead log not available, using journal mode " + mode);
  rc = runSql(db_, options_.syncFull ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
  if (rc != SQLITE_OK) {
    why = describe(db_, rc);
    return isBrokenCode(rc) ? OpenResult::broken : OpenResult::failed;
  }
  if (empty && (!createSchema(why, kind) || !prepareStatements(why, kind))) return kind;

  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  sqlite3_commit_hook(
      db_,
      [](void* self) {
        ++static_cast<SqlitePrefs*>(self)->transactions_;
        return 0;
      },
      this);
  return OpenResult::ok;
}

bool SqlitePrefs::inspect(bool& empty, std::string& why, OpenResult& kind) {
  long long appId = 0, version = 0, objects = 0;
  int rc = readInt(db_, "PRAGMA application_id", appId);
  if (rc == SQLITE_OK) rc = readInt(db_, "PRAGMA user_version", version);
  if (rc == SQLITE_OK) rc = readInt(db_, "SELECT count(*) FROM sqlite_master", objects);
  if (rc != SQLITE_OK) {
    why = describe(db_, rc);
    kind = isBrokenCode(rc) ? OpenResult::broken : OpenResult::failed;
    return false;
  }
  empty = appId == 0 && version == 0 && objects == 0;
  if (empty || (appId == kApplicationId && version == kSchemaVersion)) return true;
  why = appId == kApplicationId ? "store format " + std::to_string(version) + " is not known"
                                : "it holds another program's data";
  kind = OpenResult::broken;
  return false;
}

bool SqlitePrefs::createSchema(std::string& why, OpenResult& kind) {
  auto fail = [&](int rc) {
    why = describe(db_, rc);
    kind = isBrokenCode(rc) ? OpenResult::broken : OpenResult::failed;
    if (!sqlite3_get_autocommit(db_)) runSql(db_, "ROLLBACK");
    return false;
  };
  // Checked again under the write lock: another copy of the game may have
  // made the store since we looked.
  int rc = runSql(db_, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return fail(rc);
  long long objects = 0;
  rc = readInt(db_, "SELECT count(*) FROM sqlite_master", objects);
  if (rc != SQLITE_OK) return fail(rc);
  if (objects == 0) {
    rc = runSql(db_, kCreateTable);
    if (rc == SQLITE_OK) rc = runSql(db_, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str());
    if (rc == SQLITE_OK) rc = runSql(db_, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    if (rc != SQLITE_OK) return fail(rc);
  }
  rc = runSql(db_, "COMMIT");
  if (rc != SQLITE_OK) return fail(rc);
  if (objects == 0) return true;
  bool empty = false;
  return inspect(empty, why, kind);
}

bool SqlitePrefs::prepareStatements(std::string& why, OpenResult& kind) {
  struct Entry {
    sqlite3_stmt** stmt;
    const char* sql;
  };
  const Entry entries[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&upsert_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
      {&delete_, "DELETE FROM prefs WHERE key = ?1"},
      {&clear_, "DELETE FROM prefs"},
  };
  for (const Entry& e : entries) {
    const int rc = sqlite3_prepare_v3(db_, e.sql, -1, SQLITE_PREPARE_PERSISTENT, e.stmt, nullptr);
    if (rc == SQLITE_OK) continue;
    why = describe(db_, rc);
    // Our format marker with other columns behind it is as foreign as no marker.
    kind = ((rc & 0xff) == SQLITE_ERROR || isBrokenCode(rc)) ? OpenResult::broken : OpenResult::failed;
    return false;
  }
  return true;
}

bool SqlitePrefs::checkIntegrity(std::string& why, OpenResult& kind) {
  std::string result;
  int rc = runSql(db_, "PRAGMA quick_check", &result);
  if (rc != SQLITE_OK) {
    why = describe(db_, rc);
    kind = isBrokenCode(rc) ? OpenResult::broken : OpenResult::failed;
    return false;
  }
  if (result != "ok") {
    why = "damaged: " + result;
    kind = OpenResult::broken;
    // A page the disk would not give ("unable to get the page. error code=266")
    // says nothing about the file: it is a failed read, not a damaged store.
    for (size_t at = result.find("error code="); at != std::string::npos; at = result.find("error code=", at + 1)) {
      const int code = std::atoi(result.c_str() + at + 11);
      if (!isBrokenCode(code)) {
        why = describe(nullptr, code) + " while checking it";
        kind = OpenResult::failed;
      }
    }
    return false;
  }
  return true;
}

bool SqlitePrefs::readRows(Rows& rows, std::string& why, OpenResult& kind) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &stmt, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    rc = SQLITE_OK;
    const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    switch (sqlite3_column_type(stmt, 1)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(stmt, 1);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
          Log::warning(path_.string() + ": skipped \"" + key + "\", its integer does not fit 32 bits");
          break;
        }
        rows.emplace_back(std::move(key), static_cast<int32_t>(v));
        break;
      }
      case SQLITE_FLOAT:
        rows.emplace_back(std::move(key), static_cast<float>(sqlite3_column_double(stmt, 1)));
        break;
      case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        rows.emplace_back(std::move(key),
                          std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 1))));
        break;
      }
      case SQLITE_NULL:
        // SQLite cannot hold a NaN and stores NULL in its place.
        rows.emplace_back(std::move(key), std::numeric_limits<float>::quiet_NaN());
        break;
      default:
        Log::warning(path_.string() + ": skipped \"" + key + "\", it holds raw bytes");
        break;
    }
  }
  sqlite3_finalize(stmt);
  if (rc == SQLITE_DONE) return true;
  rc = sqlite3_extended_errcode(db_);
  why = describe(db_, rc);
  kind = isBrokenCode(rc) ? OpenResult::broken : OpenResult::failed;
  return false;
}

void SqlitePrefs::closeFile() {
  for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &upsert_, &delete_, &clear_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqlitePrefs::moveAside() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string base = path_.string() + ".broken-" + timeStamp();
  std::string target = base;
  for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
    target = base + "-" + std::to_string(n);

  if (fs::exists(path_, ec)) {
    fs::rename(path_, target, ec);
    if (ec) return false;
  }
  // The log and journal beside the file belong to it and may hold its last
  // commits; left in place, they would be dropped when the fresh store is made.
  for (const char* suffix : {"-wal", "-journal"}) {
    fs::path side = path_.string() + suffix;
    if (!fs::exists(side, ec)) continue;
    fs::rename(side, target + suffix, ec);
    if (ec) fs::remove(side, ec);
  }
  fs::remove(path_.string() + "-shm", ec);
  movedAside_ = target;
  return true;
}

bool SqlitePrefs::commit(const std::map<std::string, PrefValue>& changed, const std::map<std::string, bool>& removed,
                         bool cleared) {
  if (mode_ == Mode::untouched) return false;
  if (failing_ && std::chrono::steady_clock::now() < retryAt_) return false;
  if (!db_) {
    Rows rows;
    std::string why;
    if (!openOrReplace(rows, why)) {
      reportFailure("cannot open " + path_.string() + ": " + why);
      return false;
    }
    if (mode_ == Mode::noFile && !rows.empty()) {
      // Made by someone else since the store opened: our values were made
      // without reading it, so they must not go over it.
      leaveUntouched(path_.string() + " was made by another program after this run began",
                     "another program has taken the progress file");
      return false;
    }
    // What the file holds besides our changes is kept; an empty file gets all.
    writeAll_ = rows.empty();
    mode_ = Mode::writing;
  }

  const bool ok = writeAll_ ? writeChanges(values(), {}, true) : writeChanges(changed, removed, cleared);
  if (!ok) {
    const int rc = lastRc_;
    const std::string why = lastError_;
    if (!sqlite3_get_autocommit(db_)) {
      sqlite3_step(rollback_);
      sqlite3_reset(rollback_);
    }
    // A file damaged under us is set aside at the next commit, which then
    // writes everything we hold into the fresh one.
    if (isBrokenCode(rc)) closeFile();
    reportFailure("could not write " + path_.string() + ": " + why);
    return false;
  }
  writeAll_ = false;
  if (failing_) {
    Log::info("preferences written to " + path_.string() + " again");
    failing_ = false;
  }
  savingProblem_.clear();
  return true;
}

namespace {

bool bindKey(sqlite3_stmt* stmt, const std::string& key) {
  return sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
}

bool bindValue(sqlite3_stmt* stmt, int index, const PrefValue& v) {
  int rc = SQLITE_OK;
  if (auto* i = std::get_if<int32_t>(&v)) {
    rc = sqlite3_bind_int(stmt, index, *i);
  } else if (auto* f = std::get_if<float>(&v)) {
    rc = std::isnan(*f) ? sqlite3_bind_null(stmt, index) : sqlite3_bind_double(stmt, index, *f);
  } else {
    const std::string& s = std::get<std::string>(v);
    rc = sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
  return rc == SQLITE_OK;
}

}  // namespace

bool SqlitePrefs::step(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) {
    lastRc_ = sqlite3_extended_errcode(db_);
    lastError_ = describe(db_, lastRc_);
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc == SQLITE_DONE;
}

bool SqlitePrefs::writeChanges(const std::map<std::string, PrefValue>& changed,
                               const std::map<std::string, bool>& removed, bool cleared) {
  lastRc_ = SQLITE_OK;
  lastError_ = "a value could not be bound";
  if (!step(begin_)) return false;
  if (cleared && !step(clear_)) return false;
  for (const auto& entry : removed) {
    if (!bindKey(delete_, entry.first) || !step(delete_)) return false;
  }
  for (const auto& [key, value] : changed) {
    if (!bindKey(upsert_, key) || !bindValue(upsert_, 2, value) || !step(upsert_)) return false;
  }
  return step(commit_);
}

void SqlitePrefs::reportFailure(const std::string& what) {
  if (!failing_) Log::error(what + "; the preferences stay in memory and later saves try again");
  if (savingProblem_.empty()) savingProblem_ = "the progress file cannot be written just now";
  failing_ = true;
  retryAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.retryDelayMs);
}

}  // namespace engine
