// Reads the game's JSON files with a cap on how deeply arrays and objects may
// nest. The text is measured before it is parsed, so no parse, copy, walk or
// message about a file ever recurses as deep as the file itself chooses.
#pragma once

#include <filesystem>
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

}  // namespace engine
