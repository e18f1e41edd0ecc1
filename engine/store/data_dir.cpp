/*
 * Works out where the game's files belong and, when asked, makes that folder. An override wins
 * outright; otherwise the environment is tried first and the user database last. Failures come
 * back as a text in DataDir with an empty path.
 */
#include "engine/store/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace engine {

namespace {

std::filesystem::path homeDir() {
  // A HOME that is set but empty counts as unset.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return {};
}

std::filesystem::path defaultBase() {
  // The base directory rules say a relative XDG_DATA_HOME is to be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    std::filesystem::path p(xdg);
    if (p.is_absolute()) return p;
  }
  std::filesystem::path home = homeDir();
  // Without this test an empty home would give the relative path ".local/share", inside the
  // current folder.
  if (home.empty()) return {};
  return home / ".local" / "share";
}

}  // namespace

DataDir resolveDataDir(const std::string& game, const std::string& overrideDir, bool create) {
  DataDir out;
  std::filesystem::path dir;
  if (!overrideDir.empty()) {
    dir = overrideDir;
  } else {
    std::filesystem::path base = defaultBase();
    if (base.empty()) {
      out.error = "neither XDG_DATA_HOME nor a home folder is known";
      return out;
    }
    dir = base / game;
  }

  std::error_code ec;
  // Nothing on disk is touched here, so ok() does not mean that the folder exists.
  if (!create) {
    out.path = dir;
    return out;
  }
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir, ec)) {
    out.error = "cannot make the data folder " + dir.string() + (ec ? ": " + ec.message() : ": not a folder");
    return out;
  }
  out.path = dir;
  return out;
}

std::filesystem::path prefsFile(const std::filesystem::path& dataDir) { return dataDir / "prefs.db"; }

}  // namespace engine
