// The save record on the real preference file: what a player's next run finds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/engine.h"
#include "engine/store/sqlite_prefs.h"
#include "persistence/SaveHelper.h"
#include "persistence/SaveManager.h"
#include "persistence/save_test_support.h"

namespace {

namespace fs = std::filesystem;
using Orlu::Data::SaveHelper;
using Orlu::Data::SaveManager;

// Each test gets its own temporary directory, and its prefs.db outlasts the engines, so a later
// run or inspect finds what an earlier one stored.
class SaveStoreTest : public ::testing::Test {
protected:
  SaveStoreTest() : pass_(savetest::vectorPassphrase()) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/save-store-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    dir_ = tmpl;
  }
  ~SaveStoreTest() override { fs::remove_all(dir_); }

  // One run of the game: an engine on the store file with a save manager; `play` runs in between.
  template <class F>
  void run(F play) {
    engine::Engine e(engine::EngineOptions{{}, true, false});
    // Set before the SaveManager is added, so the manager meets this file from its first frame.
    e.setPrefs(std::make_unique<engine::SqlitePrefs>(dir_ / "prefs.db"));
    e.createObject("Save").addComponent<SaveManager>();
    e.runFrames(1);
    play(e);
    e.runFrames(1);
  }
  template <class F>
  void inspect(F look) {
    // Opens the file directly, with no engine or manager; the tests call it only between runs.
    engine::SqlitePrefs p(dir_ / "prefs.db");
    look(p);
  }

  savetest::PassphraseScope pass_;
  fs::path dir_;
};

TEST_F(SaveStoreTest, CoinsOfOneRunAreThereInTheNext) {
  run([](engine::Engine&) {
    SaveManager::Instance->state.coins += 300;
    SaveManager::Instance->UpdateStats();
  });
  // A new file starts at 0 coins, so 0 + 300 gives 300 here.
  run([](engine::Engine&) { EXPECT_EQ(SaveManager::Instance->state.coins, 300); });
}

TEST_F(SaveStoreTest, AnUnreadableRecordIsKeptInTheFileAndTheNextRunStartsClean) {
  inspect([](engine::Prefs& p) {
    p.setString("system", "not a record");
    p.save();
  });
  run([](engine::Engine&) {
    EXPECT_EQ(SaveManager::Instance->state, SaveState{});
    // A value other than the default tells a saved record from another fresh start.
    SaveManager::Instance->state.coins = 5;
    SaveManager::Instance->UpdateStats();
  });
  inspect([](engine::Prefs& p) {
    EXPECT_EQ(p.getString("system.unreadable"), "not a record");
    // Decrypt comes before Deserialize, under the passphrase pass_ holds for the whole test.
    EXPECT_EQ(SaveHelper::Deserialize<SaveState>(SaveHelper::Decrypt(p.getString("system")))->coins, 5);
  });
  run([](engine::Engine&) { EXPECT_EQ(SaveManager::Instance->state.coins, 5); });
}

}  // namespace
