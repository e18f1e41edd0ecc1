// Reads a skeleton or animator file whole, with the message a loader gives
// when it cannot, and quotes names in the loaders' messages.
#pragma once

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace engine::anim_detail {

// `s` between double quotes, built in place (a concatenation of temporaries
// draws a false overlap warning from the optimiser).
inline std::string inQuotes(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.append(1, '"').append(s).append(1, '"');
  return out;
}

// The file's text, or nothing with `error` set to "<label>: cannot open/read the <what> file".
inline std::optional<std::string> readAssetFile(const std::string& path, const std::string& label, const char* what,
                                                std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = label + ": cannot open the " + what + " file";
    return std::nullopt;
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) {
    error = label + ": cannot read the " + what + " file";
    return std::nullopt;
  }
  return buf.str();
}

}  // namespace engine::anim_detail
