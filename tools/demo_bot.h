// What the demo makers share: their `--name value` command lines, the quiet
// headless engine they play in, and the recorded run of frames around their
// own moves. What they record is an ordinary input recording that
// `game --replay` and the demo tests play back frame for frame.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {
class Input;
}

namespace demobot {

// The frame time of every recording the bots make.
constexpr float kFrame = 1.0f / 60.0f;

// A command line of `--name value` pairs.
class Args {
public:
  // False when a word is none of `names` (each given once, the last one
  // counts) or `lists` (each given any number of times), or lacks its value.
  bool parse(int argc, char** argv, std::initializer_list<const char*> names,
             std::initializer_list<const char*> lists = {});
  // The value given for `name`, or `fallback`.
  std::string get(const std::string& name, const std::string& fallback = {}) const;
  // Every value given for the list `name`, in order.
  std::vector<std::string> all(const std::string& name) const;

private:
  std::map<std::string, std::vector<std::string>> values_;
};

// The centre of the UI rectangle at `path` on the screen, when there is one.
std::optional<engine::Vec2> rectCentre(engine::Engine& e, const std::string& path);
// The same, (-1, -1) off the screen when there is none.
engine::Vec2 centreOf(engine::Engine& e, const std::string& path);
// Whether the object at `path` is there and active in the hierarchy.
bool shown(engine::Engine& e, const std::string& path);

// A headless engine that logs nothing on the console, on `content` (the
// project's own when empty), recording its input for the bot named `tool`.
class Session {
public:
  Session(std::string tool, const std::string& content);

  engine::Engine& engine() { return engine_; }
  engine::Input* input() { return input_; }

  // Loads `scene` and records from its first frame into `out`; false, said on
  // the error stream, when it cannot.
  bool record(const std::string& scene, const std::string& out);
  // The same from launch, in the build list's first scene.
  bool recordFromLaunch(const std::string& out);

  // Plays frames, each after `beforeFrame(frame)`, from frame 0 until it
  // returns false, `maxFrames` have been played or the game asks to quit.
  // Returns the frame it stopped at.
  int64_t run(int64_t maxFrames, const std::function<bool(int64_t frame)>& beforeFrame);
  // Plays `n` frames unless the game asks to quit.
  void frames(int n);

  // Ends the recording.
  void stop();
  // Ends the recording and tells how many frames went into it, with `more`
  // after that.
  void finish(int64_t frames, const std::string& more = {});

private:
  std::string tool_, out_;
  engine::Engine engine_;
  engine::Input* input_ = nullptr;
};

}  // namespace demobot
