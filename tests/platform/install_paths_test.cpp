// The installed game's content beside its program: <prefix>/share/<name>
// holding a build list, wherever the prefix lies; nothing otherwise.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/platform/install_paths.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Gives each test a scratch tree of its own under the temp directory, so install prefixes can be
// laid out without touching the real system.
class InstallPaths : public ::testing::Test {
protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "install-paths-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so the string must be writable, and root_ is taken only
    // afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Parents are made first because ofstream creates no directories; the temporary stream closes
  // within its statement, so the file is complete on return.
  fs::path file(const fs::path& relative) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << "{}";
    return root_ / relative;
  }
  fs::path root_;
};

}  // namespace

TEST_F(InstallPaths, ContentIsFoundBesideTheProgramOnlyWhereItWasInstalled) {
  const fs::path program = file("usr/local/bin/raje-run");
  file("usr/local/share/raje-run/build.json");
  file("opt/bin/raje-run");
  fs::create_directories(root_ / "opt/share/raje-run");  // a folder without a build list
  file("build/release/game");
  file("other/bin/raje-run");
  // This prefix has a build list, but under another name, so asking for raje-run must give
  // nothing.
  file("other/share/something-else/build.json");
  struct Case {
    fs::path program;
    const char* name;
    fs::path content;
  } cases[] = {
      {program, "raje-run", root_ / "usr/local/share/raje-run"},
      {root_ / "usr/local/bin/../bin/raje-run", "raje-run", root_ / "usr/local/share/raje-run"},
      {root_ / "opt/bin/raje-run", "raje-run", {}},
      {root_ / "build/release/game", "raje-run", {}},
      {root_ / "other/bin/raje-run", "raje-run", {}},
      {program, "", {}},
      {{}, "raje-run", {}},
  };
  for (const Case& c : cases) {
    fs::path got = installedContentDir(c.program, c.name);
    // equivalent compares the files themselves, so a result spelled with bin/.. still matches;
    // emptiness is tested first because equivalent can throw on a missing path.
    if (c.content.empty()) EXPECT_TRUE(got.empty()) << c.program << " gave " << got;
    else EXPECT_TRUE(!got.empty() && fs::equivalent(got, c.content)) << c.program << " gave " << got;
  }
  // A link to the installed program finds the content of the program it names.
  fs::create_directories(root_ / "links");
  // Nothing named share lies beside links, so only following the link to usr/local/bin can
  // succeed.
  fs::create_symlink(program, root_ / "links/raje-run");
  fs::path linked = installedContentDir(root_ / "links/raje-run", "raje-run");
  EXPECT_TRUE(!linked.empty() && fs::equivalent(linked, root_ / "usr/local/share/raje-run")) << linked;
}

TEST(ExecutablePath, NamesTheRunningProgram) {
  const fs::path exe = executablePath();
  ASSERT_FALSE(exe.empty());
  // On Linux /proc/self/exe links to the running binary, and equivalent follows it.
  EXPECT_TRUE(fs::equivalent(exe, "/proc/self/exe"));
}
