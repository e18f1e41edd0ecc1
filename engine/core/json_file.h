// Reads the game's JSON files with a cap on how deeply arrays and objects may
// nest. The text is measured before it is parsed, so no parse, copy, walk or
// message about a file ever recurses as deep as the file itself chooses.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Far beyond any file of ours (a scene nests about a dozen levels), far below
// what blows the stack in a sanitizer build.
inline constexpr int kJsonNestingLimit = 200;

// Thrown for text that is not valid JSON or nests too deep; the message has no
// file name, so the caller adds the one it reports.
class JsonTextError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The deepest nesting of arrays and objects in `text` (0 for a bare value);
// brackets inside strings do not count.
int jsonNesting(std::string_view text);

// Parses `text`, refusing it when it nests deeper than `limit`.
nlohmann::json parseJsonText(std::string_view text, int limit = kJsonNestingLimit);

// parseJsonText() that reports instead of throwing: false with `error` set to
// "<label>: not valid JSON: ..." or "<label>: nested N levels deep, more than ...".
bool parseJsonText(std::string_view text, const std::string& label, nlohmann::json& out, std::string& error,
                   int limit = kJsonNestingLimit);

// Reads and parses a whole file; false with `error` naming `label` when the file
// cannot be opened or read, or its text is refused.
bool readJsonFile(const std::filesystem::path& file, const std::string& label, nlohmann::json& out,
                  std::string& error, int limit = kJsonNestingLimit);

// The whole text of a file; false when it cannot be opened or read.
bool readTextFile(const std::filesystem::path& file, std::string& out);

// Parsed files kept for the run, for files read again and again (a scene is
// read anew on every retry and every switch). The file is still read each
// time; only when its text is the one parsed last time is the kept form
// handed back, so a file changed on disk is parsed afresh.
class ParsedFiles {
public:
  ParsedFiles();
  ~ParsedFiles();
  ParsedFiles(const ParsedFiles&) = delete;
  ParsedFiles& operator=(const ParsedFiles&) = delete;

  // The parsed form of `text`, read from `file`; null with `error` set as
  // parseJsonText() sets it when the text is refused (nothing is kept then).
  std::shared_ptr<const nlohmann::json> parse(const std::filesystem::path& file, std::string text,
                                              const std::string& label, std::string& error);
  // Has `file` read and parsed on a reader thread kept for the run; a later
  // parse() of the text it read takes the result instead of parsing (waiting
  // for the reader if it is still at it). Nothing is asked for a file that is
  // kept already or being read ahead.
  void readAhead(const std::filesystem::path& file);
  bool readingAhead(const std::filesystem::path& file) const;
  size_t kept() const { return kept_.size(); }
  // How many texts were parsed (here or ahead) rather than found kept.
  size_t parses() const { return parses_; }
  void clear();

private:
  struct Kept {
    std::string text;
    std::shared_ptr<const nlohmann::json> doc;  // null: read ahead, refused or unreadable
  };
  class Reader;
  // What the reader ahead has for `file`, waited for; false when it was never
  // asked for it.
  bool takeAhead(const std::filesystem::path& file, Kept& out);

  std::map<std::filesystem::path, Kept> kept_;
  // Only this thread touches kept_; the reader works on copies of the paths it
  // is given and hands back what it read under its own lock.
  std::unique_ptr<Reader> reader_;
  size_t parses_ = 0;
};

}  // namespace engine
