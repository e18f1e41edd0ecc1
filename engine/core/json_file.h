// Reads the game's JSON files with a cap on how deeply arrays and objects may
// nest. The text is measured before it is parsed, so no parse, copy, walk or
// message about a file ever recurses as deep as the file itself chooses.
#pragma once

#include <filesystem>
#include <future>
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
  // The parsed form of `text`, read from `file`; null with `error` set as
  // parseJsonText() sets it when the text is refused (nothing is kept then).
  std::shared_ptr<const nlohmann::json> parse(const std::filesystem::path& file, std::string text,
                                              const std::string& label, std::string& error);
  // Starts reading and parsing `file` on another thread; a later parse() of
  // the text it read takes the result instead of parsing. Nothing is started
  // for a file that is kept already or being read ahead.
  void readAhead(const std::filesystem::path& file);
  bool readingAhead(const std::filesystem::path& file) const { return ahead_.count(file) != 0; }
  size_t kept() const { return kept_.size(); }
  // How many texts were parsed (here or ahead) rather than found kept.
  size_t parses() const { return parses_; }
  void clear() {
    ahead_.clear();
    kept_.clear();
  }

private:
  struct Kept {
    std::string text;
    std::shared_ptr<const nlohmann::json> doc;  // null: read ahead, refused or unreadable
  };
  std::map<std::filesystem::path, Kept> kept_;
  // Only this thread touches the maps; a reader ahead works on its own copy of
  // the path and hands back its result through the future.
  std::map<std::filesystem::path, std::future<Kept>> ahead_;
  size_t parses_ = 0;
};

}  // namespace engine
