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
  // How long opening waits for a store another program holds, so that a game
  // started while the last one is still closing reads its progress.
  int openWaitMs = 5000;
  // Reads the file and never writes, creates, moves or repairs anything: for
  // looking at a store, and for a second copy of the game on the same folder.
  bool readOnly = false;
  // Holds the data folder for this store alone while it is open; a second
  // store on the same folder (another copy of the game) then only reads.
  bool lockFolder = false;
};

class SqlitePrefs final : public Prefs {
public:
  // Opens (or makes) the store at `file`. A file that is not a readable store
  // is renamed to "<file>.broken-YYYYMMDD-HHMMSS" and a fresh one is made.
  // Nothing is ever written over values that were not read first:
  // - a file that can be read but not written gives its values, and later
  //   commits try again, writing this run's changes over it key by key;
  // - a file that exists but cannot be read at all is left untouched for the
  //   whole run, the values staying in memory;
  // - with no file yet, later commits try to make one, unless by then another
  //   program has made one, which is then left untouched.
  // Never throws for a bad file.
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
  // Why the file could not be read; empty when it was read or there was none.
  const std::string& readError() const { return readError_; }
  std::string savingProblem() const override { return savingProblem_; }

protected:
  bool commit(const std::map<std::string, PrefValue>& changed, const std::map<std::string, bool>& removed,
              bool cleared) override;

private:
  enum class OpenResult { ok, broken, failed };
  // What commits may do with the file.
  enum class Mode {
    writing,   // open, or read and to be written over key by key once it opens
    noFile,    // none was there; may be made if nobody else has made it meanwhile
    untouched  // not read, or read-only: never written in this run
  };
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
  // Reads the rows through a read-only connection that changes no file.
  bool readWithoutWriting(Rows& rows, std::string& why);
  void waitWhileBusy();
  bool takeFolderLock();
  void leaveUntouched(const std::string& problem, const std::string& forPlayer);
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
  Mode mode_ = Mode::writing;
  std::string readError_;
  std::string savingProblem_;
  int folderLock_ = -1;
  // The first open waits longer for a busy file than a frame-end commit does.
  bool opening_ = true;
  bool toldWaiting_ = false;
};

}  // namespace engine
