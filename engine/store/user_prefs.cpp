/*
 * Both functions resolve the data folder first, then build a SqlitePrefs on its prefs file: one
 * for play, one for looking only.
 */
#include "engine/store/user_prefs.h"

#include "engine/core/log.h"
#include "engine/store/data_dir.h"
#include "engine/store/sqlite_prefs.h"

namespace engine {

std::unique_ptr<Prefs> openUserPrefs(const std::string& game, const std::string& dataDirOverride) {
  DataDir dir = resolveDataDir(game, dataDirOverride);
  if (!dir.ok()) {
    Log::error(dir.error + "; preferences are kept for this run only");
    // Unlike inspectUserPrefs(), this path never returns null, so the game needs no check.
    return std::make_unique<MemoryPrefs>();
  }
  return std::make_unique<SqlitePrefs>(prefsFile(dir.path), SqlitePrefsOptions{.lockFolder = true});
}

std::unique_ptr<Prefs> inspectUserPrefs(const std::string& game, const std::string& dataDirOverride,
                                        std::string& error) {
  DataDir dir = resolveDataDir(game, dataDirOverride, false);
  if (!dir.ok()) {
    error = dir.error;
    return nullptr;
  }
  auto prefs = std::make_unique<SqlitePrefs>(prefsFile(dir.path), SqlitePrefsOptions{.readOnly = true});
  // An unreadable store is still returned, so callers must check `error` as well as null; a
  // missing file leaves it empty.
  error = prefs->readError().empty() ? "" : prefs->path().string() + ": " + prefs->readError();
  return prefs;
}

}  // namespace engine
