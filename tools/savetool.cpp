// Maintainer tool for a player's save record: decode it to JSON, encode JSON to
// the stored text, or put a stored text back into a preference store.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/store/data_dir.h"
#include "engine/store/sqlite_prefs.h"
#include "persistence/SaveHelper.h"

using Orlu::Data::SaveHelper;

namespace {

// decode and put-raw both use this key, so a text stored by one is found by the other.
constexpr const char* recordKey = "system";

const char* usage =
    "usage: savetool [--passphrase-file FILE] COMMAND\n"
    "  decode [--data-dir DIR]   print the record (stored text on standard input, or the one in DIR's store)\n"
    "                            as a JSON object\n"
    "  encode                    read a JSON object with the six record fields on standard input,\n"
    "                            print the stored text\n"
    "  put-raw --data-dir DIR    store the text on standard input under \"system\" in DIR's store as it is\n"
    "The passphrase comes from the content config (" GAME_SOURCE_DIR
    "/content/config.json) unless --passphrase-file is given.\n"
    "Trailing line ends and spaces on standard input are dropped.\n";

// Failures that the message alone explains. main prints it without the usage text and exits with
// 1.
struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// A command line the tool cannot make sense of; the usage text follows the message.
struct UsageError : ToolError {
  using ToolError::ToolError;
};

struct Options {
  std::string command;
  std::optional<std::string> passphraseFile;
  std::optional<std::string> dataDir;
};

std::string readAll(std::istream& in) { return std::string(std::istreambuf_iterator<char>(in), {}); }

std::string readFile(const std::string& path, const char* what) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError(std::string("cannot read ") + what + " " + path);
  return readAll(in);
}

// encode ends its output with a newline, so this lets that output be piped straight into decode or
// put-raw.
std::string trimEnd(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

Options parseArgs(int argc, char** argv) {
  Options o;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Captures i by reference and steps it onto the value, so the loop does not read the value as
    // a command. With "--data-dir d decode", i goes from 0 to 1 here and the loop resumes at 2.
    // The reference a was bound earlier and still names the option in the error message.
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "--passphrase-file")
      o.passphraseFile = value();
    else if (a == "--data-dir")
      o.dataDir = value();
    else if (a == "-h" || a == "--help")
      o.command = "help";
    else if (!a.empty() && a[0] == '-')
      throw UsageError("unknown option " + a);
    else if (o.command.empty())
      o.command = a;
    else
      throw UsageError("unexpected argument " + a);
  }
  if (o.command.empty()) throw UsageError("no command given");
  // Help returns before the checks below, so it is not refused for a store option that another
  // command would need or reject.
  if (o.command == "help") return o;
  if (o.command != "decode" && o.command != "encode" && o.command != "put-raw")
    throw UsageError("unknown command " + o.command);
  if (o.command == "put-raw" && !o.dataDir) throw UsageError("put-raw needs --data-dir DIR");
  if (o.command == "encode" && o.dataDir) throw UsageError("encode takes no --data-dir");
  return o;
}

// Must run before any Encrypt or Decrypt call, since it hands SaveHelper the passphrase.
void loadPassphrase(const Options& o) {
  if (o.passphraseFile) {
    std::string p = readFile(*o.passphraseFile, "passphrase file");
    // At most one line end is dropped, newline first, so "abc\r\n" gives "abc". Spaces and further
    // line ends stay part of the passphrase, which is why trimEnd is not used.
    if (!p.empty() && p.back() == '\n') p.pop_back();
    if (!p.empty() && p.back() == '\r') p.pop_back();
    SaveHelper::setPassphrase(p);
  } else {
    SaveHelper::configure(readFile(GAME_SOURCE_DIR "/content/config.json", "content config"));
  }
}

std::filesystem::path storeFile(const std::string& dir) { return engine::prefsFile(dir); }

// The ordered type prints the fields in the order they are set here. The names must match those in
// fromJson, so that decode output can be edited and given to encode.
nlohmann::ordered_json toJson(const SaveState& s) {
  nlohmann::ordered_json j;
  j["pack7PanelUnlocked"] = s.pack7PanelUnlocked;
  j["pack7levelUnlocked"] = s.pack7levelUnlocked;
  j["packSevenlevelUnlockedTill"] = s.packSevenlevelUnlockedTill;
  j["levelSelected"] = s.levelSelected;
  j["coins"] = s.coins;
  j["adId"] = s.adId;
  return j;
}

int32_t intField(const nlohmann::json& j, const char* name) {
  const nlohmann::json& v = j.at(name);
  // Holds for signed and unsigned integers alike, but not for 3.0, "3" or true.
  if (!v.is_number_integer()) throw ToolError(std::string("\"") + name + "\" must be a whole number");
  // The parser keeps non-negative integers as unsigned, so these are compared unsigned. Read as
  // int64_t, 18446744073709551615 would become -1 and pass the range test. Negative numbers take
  // the signed branch, where -2147483649 is refused.
  if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                             : (v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                                v.get<int64_t>() > std::numeric_limits<int32_t>::max()))
    throw ToolError(std::string("\"") + name + "\" is out of the 32-bit range");
  return static_cast<int32_t>(v.get<int64_t>());
}

SaveState fromJson(const std::string& text) {
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
  // turns into a plain message.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) throw ToolError("standard input is not JSON");
  if (!j.is_object()) throw ToolError("standard input is not a JSON object");
  const char* names[] = {"pack7PanelUnlocked", "pack7levelUnlocked", "packSevenlevelUnlockedTill",
                         "levelSelected",      "coins",              "adId"};
  for (const char* n : names)
    if (!j.contains(n)) throw ToolError(std::string("missing field \"") + n + "\"");
  // The record has no place for other fields, so they are refused instead of being silently lost.
  for (const auto& [k, v] : j.items()) {
    bool known = false;
    for (const char* n : names) known = known || k == n;
    if (!known) throw ToolError("unknown field \"" + k + "\"");
  }
  if (!j.at("pack7PanelUnlocked").is_boolean()) throw ToolError("\"pack7PanelUnlocked\" must be true or false");
  SaveState s;
  s.pack7PanelUnlocked = j.at("pack7PanelUnlocked").get<bool>();
  s.pack7levelUnlocked = intField(j, "pack7levelUnlocked");
  s.packSevenlevelUnlockedTill = intField(j, "packSevenlevelUnlockedTill");
  s.levelSelected = intField(j, "levelSelected");
  s.coins = intField(j, "coins");
  s.adId = intField(j, "adId");
  return s;
}

// Throws when the text yields no record. decode lets that end the run, while putRaw catches it and
// only warns.
SaveState decodeStored(const std::string& stored) {
  std::optional<SaveState> s = SaveHelper::Deserialize<SaveState>(SaveHelper::Decrypt(stored));
  if (!s) throw ToolError("the stored document holds no record");
  return *s;
}

int decode(const Options& o) {
  std::string stored;
  if (o.dataDir) {
    std::filesystem::path file = storeFile(*o.dataDir);
    if (!std::filesystem::exists(file)) throw ToolError("no preference store at " + file.string());
    // Looking changes nothing: a broken store is reported as it is found.
    engine::SqlitePrefs prefs(file, {.readOnly = true});
    // Comes before the key lookup, so an unreadable store is not reported as one without a record.
    if (!prefs.readError().empty())
      throw ToolError("the store at " + file.string() + " cannot be read: " + prefs.readError());
    if (!prefs.hasKey(recordKey)) throw ToolError("the store holds no \"system\" record");
    // at() relies on the hasKey check above, and getString below relies on this type check.
    if (!std::holds_alternative<std::string>(prefs.values().at(recordKey)))
      throw ToolError("the store's \"system\" value is not a text");
    stored = prefs.getString(recordKey);
  } else {
    stored = trimEnd(readAll(std::cin));
  }
  std::cout << toJson(decodeStored(stored)).dump() << "\n";
  return 0;
}

int encode() {
  SaveState s = fromJson(readAll(std::cin));
  std::cout << SaveHelper::Encrypt(SaveHelper::Serialize(s)) << "\n";
  return 0;
}

int putRaw(const Options& o) {
  std::string stored = trimEnd(readAll(std::cin));
  // Checked before the directory is made, so empty input leaves nothing behind on disk.
  if (stored.empty()) throw ToolError("standard input is empty; nothing stored");
  std::error_code ec;
  // A directory that already exists is not an error here.
  std::filesystem::create_directories(*o.dataDir, ec);
  if (ec) throw ToolError("cannot make " + *o.dataDir + ": " + ec.message());
  engine::SqlitePrefs prefs(storeFile(*o.dataDir));
  if (!prefs.isOpen()) throw ToolError("cannot open the preference store in " + *o.dataDir);
  // A trial decode whose result is thrown away. The stored text is the input itself, so a record
  // that this passphrase cannot read can still be put back.
  try {
    decodeStored(stored);
  } catch (const std::exception& e) {
    std::cerr << "savetool: warning: the text does not read as a record with this passphrase (" << e.what()
              << "); storing it anyway\n";
  }
  prefs.setString(recordKey, stored);
  prefs.save();
  // Changes still pending after save() are taken as a failed write.
  if (prefs.dirty()) throw ToolError("the preference store could not be written");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Options o = parseArgs(argc, argv);
    if (o.command == "help") {
      std::cout << usage;
      return 0;
    }
    // Runs for put-raw too, because its trial decode needs the passphrase. An unreadable
    // passphrase source therefore stops it before anything is stored.
    loadPassphrase(o);
    if (o.command == "decode") return decode(o);
    if (o.command == "encode") return encode();
    // parseArgs has let through only three commands, so this one is put-raw.
    return putRaw(o);
  } catch (const UsageError& e) {
    std::cerr << "savetool: " << e.what() << "\n" << usage;
    return 2;
  } catch (const ToolError& e) {
    std::cerr << "savetool: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "savetool: " << e.what() << "\n";
    return 1;
  }
}
