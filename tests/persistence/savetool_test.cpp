// Runs the built save tool as a maintainer would, through files for its input and output.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "persistence/save_test_support.h"

#ifdef SAVETOOL_PATH

namespace {

namespace fs = std::filesystem;

// What one run left behind. The status is the exit code, or -1 when the process did not exit
// normally.
struct ToolRun {
  int status;
  std::string out, err;
};

class SavetoolTest : public ::testing::Test {
protected:
  // Done here and not in a constructor because ASSERT_NE returns from the function on failure,
  // which a constructor does not allow.
  void SetUp() override {
    char tmpl[] = "/tmp/savetool-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Ends in a newline, as a file saved from an editor would. A newline is no valid passphrase
    // character, so the tool has to drop it.
    write("pass", savetest::vectorPassphrase() + "\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode keeps the bytes as given. The folder part of a name must already exist, since
  // opening a file creates no folders.
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // `args` is used as it stands in a shell line; every path in it is ours.
  ToolRun run(const std::string& args, const std::string& input) {
    // The input goes through a file, so it needs no shell quoting. The files in, out and err are
    // overwritten by the next run, which is why their contents are returned by value.
    write("in", input);
    std::string cmd = std::string("'") + SAVETOOL_PATH + "' " + args + " <'" + path("in") + "' >'" + path("out") +
                      "' 2>'" + path("err") + "'";
    int rc = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code, so it has to be unpacked first.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, read("out"), read("err")};
  }
  std::string withPass(const std::string& args) { return "--passphrase-file '" + path("pass") + "' " + args; }

  fs::path dir_;
};

// Merges the change into a valid record, so a case differs from good input in one field and that
// field must be what the tool complains about.
std::string patched(const std::string& record, const nlohmann::json& change) {
  nlohmann::json j = nlohmann::json::parse(record);
  j.merge_patch(change);
  return j.dump();
}

std::string recordLine(const nlohmann::json& record) {
  // The plain json type sorts its keys, while ordered_json keeps the order of insertion. The
  // expected line can therefore follow the field order below, which the tool's output must match.
  nlohmann::ordered_json j;
  for (const char* k : {"pack7PanelUnlocked", "pack7levelUnlocked", "packSevenlevelUnlockedTill", "levelSelected",
                        "coins", "adId"})
    j[k] = record.at(k);
  return j.dump() + "\n";
}

TEST_F(SavetoolTest, DecodesAndEncodesTheRecordedVectors) {
  for (const auto& c : savetest::vectors().at("cases")) {
    SCOPED_TRACE(c.at("case").get<std::string>());
    ToolRun d = run(withPass("decode"), c.at("stored").get<std::string>() + "\n");
    EXPECT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(d.out, recordLine(c.at("record")));
    // Cases without this entry are for reading only; encoding their record need not give back the
    // same text.
    if (!c.contains("xml_utf8_bytes")) continue;
    // dump() writes the keys alphabetically, so this also shows that encode accepts fields in an
    // order other than the one decode prints.
    ToolRun e = run(withPass("encode"), c.at("record").dump());
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.out, c.at("stored").get<std::string>() + "\n");
  }
}

TEST_F(SavetoolTest, DecodingABrokenStoreReportsItAndLeavesItAsItIs) {
  fs::create_directories(dir_ / "data");
  write("data/prefs.db", "this is not a database, but a player's file all the same");
  ToolRun d = run(withPass("decode --data-dir '" + path("data") + "'"), "");
  EXPECT_NE(d.status, 0);
  EXPECT_NE(d.err.find("cannot be read"), std::string::npos) << d.err;
  EXPECT_EQ(read("data/prefs.db"), "this is not a database, but a player's file all the same");
  size_t files = 0;
  // Counts directory entries, so a journal, a backup or a renamed copy would show up as a second
  // file.
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_ / "data")) ++files;
  EXPECT_EQ(files, 1u) << "nothing moved aside or made beside it";
}

TEST_F(SavetoolTest, PutRawThenDecodeFromTheStore) {
  const auto& c = savetest::vectors().at("cases").at(1);
  // The data folder does not exist yet, so put-raw has to create it along with the store.
  ToolRun p = run(withPass("put-raw --data-dir '" + path("data") + "'"), c.at("stored").get<std::string>() + "\n");
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_TRUE(fs::exists(dir_ / "data" / "prefs.db"));
  ToolRun d = run(withPass("decode --data-dir '" + path("data") + "'"), "");
  EXPECT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(d.out, recordLine(c.at("record")));

  // A text the passphrase cannot read is still stored as it is, with a warning.
  ToolRun raw = run(withPass("put-raw --data-dir '" + path("data") + "'"), "AAAA");
  EXPECT_EQ(raw.status, 0) << raw.err;
  EXPECT_NE(raw.err.find("warning"), std::string::npos);
  ToolRun bad = run(withPass("decode --data-dir '" + path("data") + "'"), "");
  EXPECT_NE(bad.status, 0);
}

TEST_F(SavetoolTest, BadInputGivesAMessageAndAFailingExit) {
  // A complete valid record from which the faulty encode inputs below are made.
  const std::string good = savetest::vectors().at("cases").at(0).at("record").dump();
  write("short", "tooshort\n");
  struct Case {
    const char* name;
    std::string args, input, words;
  };
  // The unknown-field case cuts the closing brace off a valid record and appends one more member.
  // 2147483648 is one above the 32-bit maximum but still fits a JSON integer, so the range check
  // must catch it.
  const Case cases[] = {
      {"no command", withPass(""), "", "no command"},
      {"unknown command", withPass("frob"), "", "unknown command"},
      {"unknown option", withPass("decode --fast"), "", "unknown option"},
      {"put-raw without a store", withPass("put-raw"), "AAAA", "--data-dir"},
      {"missing passphrase file", "--passphrase-file '" + path("nope") + "' decode", "", "cannot read"},
      {"malformed passphrase", "--passphrase-file '" + path("short") + "' decode", "", "50 printable"},
      {"stored text not Base64", withPass("decode"), "!!!!", "not Base64"},
      {"empty stored text", withPass("decode"), "", "multiple of 8"},
      {"store folder without a store", withPass("decode --data-dir '" + path("empty") + "'"), "", "no preference store"},
      {"encode input not JSON", withPass("encode"), "{", "not JSON"},
      {"encode input not an object", withPass("encode"), "[]", "not a JSON object"},
      {"encode field missing", withPass("encode"), "{\"coins\": 1}", "missing field"},
      {"encode unknown field",
       withPass("encode"), good.substr(0, good.size() - 1) + ",\"gems\":1}", "unknown field"},
      {"encode coins out of range", withPass("encode"),
       patched(good, {{"coins", 2147483648LL}}), "out of the 32-bit range"},
      {"encode boolean as a number", withPass("encode"),
       patched(good, {{"pack7PanelUnlocked", 1}}), "true or false"},
      {"encode integer as text", withPass("encode"),
       patched(good, {{"adId", "1"}}), "whole number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolRun r = run(c.args, c.input);
    EXPECT_NE(r.status, 0);
    // Nothing may reach standard output on failure, so a script that captures it cannot take half
    // a result for a record.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
  }
}

}  // namespace

#endif
