// The preference store kept in an SQLite file: every value is loaded when the
// file opens, and each save() writes all pending changes in one transaction.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

struct SqlitePrefsOptions {
  // NORMAL already keeps every commit when the game itself crashes; FULL also
  // keeps the last ones through a power cut, at the price of a flush per commit.
  bool syncFull = false;
  // How long a commit waits for another process holding the file before it
  // gives up and leaves the changes for the next commit.
  int busyTimeoutMs = 50;
  // After a failed commit, commits within this time do not touch the file, so
  // a frame-end commit does not stall every frame on a lock or a bad disk.
  // Closing the store always tries.
  int retryDelayMs = 1000;
};

class SqlitePrefs final : public Prefs {
public:
  // Opens (or makes) the store at `file`. A file that is not a readable store
  // is renamed to "<file>.broken-YYYYMMDD-HHMMSS" and a fresh one is made; a
  // file that cannot be opened at all leaves the store in memory, and every
  // later commit tries the file again. Never throws for a bad file.
  explicit SqlitePrefs(std::filesystem::path file, SqlitePrefsOptions options = {});
  // Commits what is still pending.
  ~SqlitePrefs() override;

  SqlitePrefs(const SqlitePrefs&) = delete;
  SqlitePrefs& operator=(const SqlitePrefs&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // True while the file is open for writing.
  bool isOpen() const { return db_ != nullptr; }
  // Where a broken file was moved when the store opened; empty when none was.
  const std::filesystem::path& movedAside() const { return movedAside_; }
  // SQLite transactions committed through this store since it opened.
  uint64_t transactions() const { return transactions_; }

protected:
  bool commit(const std::map<std::string, PrefValue>& changed, const std::map<std::string, bool>& removed,
              bool cleared) override;

private:
  enum class OpenResult { ok, broken, failed };
  using Rows = std::vector<std::pair<std::string, PrefValue>>;

  // Opens the file and checks that it is one of our stores; fills `rows`.
  OpenResult openFile(Rows& rows, std::string& why);
  // openFile(), moving a broken file aside and starting over once.
  bool openOrReplace(Rows& rows, std::string& why);
  // Reads the format marker; `empty` when the file holds no database yet.
  bool inspect(bool& empty, std::string& why, OpenResult& kind);
  bool createSchema(std::string& why, OpenResult& kind);
  bool prepareStatements(std::string& why, OpenResult& kind);
  bool checkIntegrity(std::string& why, OpenResult& kind);
  bool readRows(Rows& rows, std::string& why, OpenResult& kind);
  void closeFile();
  bool moveAside();
  bool writeChanges(const std::map<std::string, PrefValue>& changed, const std::map<std::string, bool>& removed,
                    bool cleared);
  // Steps a statement that returns no rows; keeps the error for the report.
  bool step(sqlite3_stmt* stmt);
  void reportFailure(const std::string& what);

  std::filesystem::path path_;
  SqlitePrefsOptions options_;
  std::filesystem::path movedAside_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* clear_ = nullptr;
  uint64_t transactions_ = 0;
  int lastRc_ = 0;
  std::string lastError_;
  // The file holds none of our values (made afresh after the store opened),
  // so the next commit writes the whole map, not just the changes.
  bool writeAll_ = false;
  // A commit failed and nothing has been written since; silences repeats.
  bool failing_ = false;
  std::chrono::steady_clock::time_point retryAt_{};
};

}  // namespace engine
