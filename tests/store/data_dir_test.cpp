/*
 * Checks which folder is chosen for the game's data, that it is created, and that preferences kept
 * there survive being reopened. An explicit override comes first, then an absolute XDG_DATA_HOME,
 * then the default below HOME. Both variables are replaced for the length of a folder test, so the
 * user's real folders stay untouched.
 */
#include "engine/store/data_dir.h"

#include <cstdlib>
#include <optional>

#include "engine/store/sqlite_prefs.h"
#include "engine/store/user_prefs.h"
#include "store/store_fixture.h"

namespace {

using storetest::TempDirTest;

// Sets or clears an environment variable for one test and puts it back after.
class ScopedEnv {
public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied into a string, because the pointer from getenv may stop being valid
    // once the variable is changed.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      // The final 1 makes setenv replace a value that is already there.
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

private:
  // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
  const char* name_;
  // Empty when the variable was not set before; it is then removed again rather than left as an
  // empty text.
  std::optional<std::string> old_;
};

struct DirCase {
  const char* name;
  std::optional<std::string> xdg;  // relative to the test folder when not absolute
  bool xdgAbsolute;
  std::string overrideDir;         // relative to the test folder; empty for none
  std::string expected;            // relative to the test folder
};

class DataDirTest : public TempDirTest, public ::testing::WithParamInterface<DirCase> {};

TEST_P(DataDirTest, PicksAndMakesTheFolder) {
  const DirCase& c = GetParam();
  std::optional<std::string> xdg;
  // A relative value is passed on unchanged, since the point of that case is that it gets ignored.
  if (c.xdg) xdg = c.xdgAbsolute ? (dir_ / *c.xdg).string() : *c.xdg;
  ScopedEnv home("HOME", (dir_ / "home").string());
  ScopedEnv xdgEnv("XDG_DATA_HOME", xdg);

  const std::string overrideDir = c.overrideDir.empty() ? "" : (dir_ / c.overrideDir).string();
  engine::DataDir d = engine::resolveDataDir("arrowgame", overrideDir);
  ASSERT_TRUE(d.ok()) << d.error;
  EXPECT_EQ(d.path, dir_ / c.expected);
  EXPECT_TRUE(std::filesystem::is_directory(d.path));
  EXPECT_EQ(engine::prefsFile(d.path), dir_ / c.expected / "prefs.db");
}

// An unset, an empty and a relative XDG_DATA_HOME all lead to the same default. The override is
// used as it stands, without the game's name added.
const DirCase kDirCases[] = {
    {"xdg_set", "xdg", true, "", "xdg/arrowgame"},
    {"xdg_unset", std::nullopt, false, "", "home/.local/share/arrowgame"},
    {"xdg_empty", "", false, "", "home/.local/share/arrowgame"},
    {"xdg_relative_ignored", "relative/dir", false, "", "home/.local/share/arrowgame"},
    {"override_wins", "xdg", true, "custom/deep/dir", "custom/deep/dir"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DataDirTest, ::testing::ValuesIn(kDirCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DataDirErrorTest : public TempDirTest {};

TEST_F(DataDirErrorTest, AFileInTheWayIsReported) {
  storetest::writeBytes(dir_ / "blocker", "x");
  // A folder cannot be made below a regular file, so this has to fail and name the path in its
  // error.
  engine::DataDir d = engine::resolveDataDir("arrowgame", (dir_ / "blocker" / "sub").string());
  EXPECT_FALSE(d.ok());
  EXPECT_NE(d.error.find("blocker"), std::string::npos) << d.error;
}

TEST_F(DataDirErrorTest, UserPrefsLiveInTheDataFolder) {
  {
    // The inner block closes the store before it is opened again, so the value read below comes
    // from the file.
    auto prefs = engine::openUserPrefs("arrowgame", (dir_ / "data").string());
    auto* sqlite = dynamic_cast<engine::SqlitePrefs*>(prefs.get());
    ASSERT_NE(sqlite, nullptr);
    EXPECT_EQ(sqlite->path(), dir_ / "data" / "prefs.db");
    prefs->setInt("SelectedChar", 2);
  }
  engine::SqlitePrefs again(dir_ / "data" / "prefs.db");
  EXPECT_EQ(again.getInt("SelectedChar"), 2);
}

TEST_F(DataDirErrorTest, UserPrefsFallBackToMemoryWithoutAFolder) {
  storetest::writeBytes(dir_ / "blocker", "x");
  auto prefs = engine::openUserPrefs("arrowgame", (dir_ / "blocker").string());
  ASSERT_NE(dynamic_cast<engine::MemoryPrefs*>(prefs.get()), nullptr);
  // The fallback leaves exactly one log entry naming the path; the preferences then work as usual,
  // but only in memory.
  EXPECT_EQ(storetest::logCount("blocker"), 1u) << storetest::logText();
  prefs->setInt("a", 1);
  prefs->save();
  EXPECT_EQ(prefs->getInt("a"), 1);
}

}  // namespace
