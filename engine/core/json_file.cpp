#include "engine/core/json_file.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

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
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return false;
  // Read at once into a string of the file's size; a file that grew
  // meanwhile has the rest appended.
  const std::streamoff size = in.tellg();
  std::string text;
  if (size > 0) {
    text.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(text.data(), size);
    if (in.bad()) return false;
    text.resize(static_cast<size_t>(in.gcount()));
    if (in.gcount() < size) in.clear();
  } else {
    in.clear();  // a file that tells no size (or none yet) is read to its end below
  }
  if (in.peek() != std::char_traits<char>::eof()) {
    std::ostringstream rest;
    rest << in.rdbuf();
    if (in.bad()) return false;
    text += std::move(rest).str();
  }
  out = std::move(text);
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

// The one thread that reads files ahead, started with the first file asked
// for and kept until the files are dropped, so that asking for one costs a
// lock and a wake-up rather than a new thread (its stack and its heap) in
// the frame that asks. It touches nothing but its queue and what it reads.
class ParsedFiles::Reader {
public:
  Reader() : thread_([this] { run(); }) {}
  ~Reader() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      queue_.clear();
    }
    wake_.notify_all();
    thread_.join();  // at most the file it is reading
  }

  void ask(const std::filesystem::path& file) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(file);
    }
    wake_.notify_all();
  }

  bool has(const std::filesystem::path& file) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return done_.count(file) || (reading_ && *reading_ == file) ||
           std::find(queue_.begin(), queue_.end(), file) != queue_.end();
  }

  // Waits while the file is queued or being read, then hands its result over.
  bool take(const std::filesystem::path& file, Kept& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto pending = [&] {
      return (reading_ && *reading_ == file) || std::find(queue_.begin(), queue_.end(), file) != queue_.end();
    };
    if (!done_.count(file) && !pending()) return false;
    finished_.wait(lock, [&] { return !pending(); });
    auto it = done_.find(file);
    if (it == done_.end()) return false;
    out = std::move(it->second);
    done_.erase(it);
    return true;
  }

  void forget() {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
    done_.clear();
    forgetReading_ = reading_.has_value();
  }

private:
  void run() {
#if defined(__linux__)
    // Below the game's own thread: reading ahead should take a core's spare
    // time, not the frame's, when the two share a core.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      reading_ = std::move(queue_.front());
      queue_.pop_front();
      forgetReading_ = false;
      const std::filesystem::path file = *reading_;
      lock.unlock();
      Kept k = read(file);
      lock.lock();
      if (!forgetReading_) done_[file] = std::move(k);
      reading_.reset();
      lock.unlock();
      finished_.notify_all();
      lock.lock();
    }
  }

  static Kept read(const std::filesystem::path& file) {
    Kept k;
    if (!readTextFile(file, k.text)) return k;
    try {
      k.doc = std::make_shared<const nlohmann::json>(parseJsonText(k.text));
    } catch (const std::exception&) {
      k.doc.reset();  // parsed again where it is loaded, for the message
    }
    return k;
  }

  mutable std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::deque<std::filesystem::path> queue_;
  std::optional<std::filesystem::path> reading_;
  bool forgetReading_ = false;
  std::map<std::filesystem::path, Kept> done_;
  bool stop_ = false;
  std::thread thread_;  // last, so it starts once the rest is made
};

ParsedFiles::ParsedFiles() = default;
ParsedFiles::~ParsedFiles() = default;

bool ParsedFiles::takeAhead(const std::filesystem::path& file, Kept& out) {
  return reader_ && reader_->take(file, out);
}

std::shared_ptr<const nlohmann::json> ParsedFiles::parse(const std::filesystem::path& file, std::string text,
                                                         const std::string& label, std::string& error) {
  if (Kept read; takeAhead(file, read)) {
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
  if (kept_.count(file) || readingAhead(file)) return;
  if (!reader_) {
    try {
      reader_ = std::make_unique<Reader>();
    } catch (const std::system_error&) {
      return;  // no thread to be had: the file is parsed when it is loaded
    }
  }
  reader_->ask(file);
  ++parses_;
}

bool ParsedFiles::readingAhead(const std::filesystem::path& file) const { return reader_ && reader_->has(file); }

void ParsedFiles::clear() {
  if (reader_) reader_->forget();
  kept_.clear();
}

}  // namespace engine
