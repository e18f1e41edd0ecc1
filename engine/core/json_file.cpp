#include "engine/core/json_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {

int jsonNesting(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) deepest = depth;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

nlohmann::json parseJsonText(std::string_view text, int limit) {
  const int depth = jsonNesting(text);
  if (depth > limit)
    throw JsonTextError("nested " + std::to_string(depth) + " levels deep, more than the " + std::to_string(limit) +
                        " allowed");
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    throw JsonTextError(std::string("not valid JSON: ") + e.what());
  }
}

bool parseJsonText(std::string_view text, const std::string& label, nlohmann::json& out, std::string& error,
                   int limit) {
  try {
    out = parseJsonText(text, limit);
    return true;
  } catch (const JsonTextError& e) {
    error = label + ": " + e.what();
    return false;
  }
}

bool readTextFile(const std::filesystem::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) return false;
  out = std::move(buf).str();
  return true;
}

bool readJsonFile(const std::filesystem::path& file, const std::string& label, nlohmann::json& out,
                  std::string& error, int limit) {
  std::string text;
  if (!readTextFile(file, text)) {
    error = label + ": cannot be opened or read";
    return false;
  }
  return parseJsonText(text, label, out, error, limit);
}

std::shared_ptr<const nlohmann::json> ParsedFiles::parse(const std::filesystem::path& file, std::string text,
                                                         const std::string& label, std::string& error) {
  if (auto ahead = ahead_.find(file); ahead != ahead_.end()) {
    Kept read = ahead->second.get();
    ahead_.erase(ahead);
    // Taken only when the file still holds what was read; a text it refused is
    // parsed again here, for the message.
    if (read.doc && read.text == text) {
      Kept& k = kept_[file];
      k = std::move(read);
      return k.doc;
    }
  }
  auto it = kept_.find(file);
  if (it != kept_.end() && it->second.text == text) return it->second.doc;
  ++parses_;
  auto doc = std::make_shared<nlohmann::json>();
  if (!parseJsonText(text, label, *doc, error)) {
    if (it != kept_.end()) kept_.erase(it);
    return nullptr;
  }
  Kept& k = kept_[file];
  k.text = std::move(text);
  k.doc = std::move(doc);
  return k.doc;
}

void ParsedFiles::readAhead(const std::filesystem::path& file) {
  if (kept_.count(file) || ahead_.count(file)) return;
  std::future<Kept> reading;
  try {
    reading = std::async(std::launch::async, [file] {
      Kept k;
      if (!readTextFile(file, k.text)) return k;
      try {
        k.doc = std::make_shared<const nlohmann::json>(parseJsonText(k.text));
      } catch (const std::exception&) {
        k.doc.reset();
      }
      return k;
    });
  } catch (const std::system_error&) {
    return;  // no thread to be had: the file is parsed when it is loaded
  }
  ++parses_;
  ahead_[file] = std::move(reading);
}

}  // namespace engine
