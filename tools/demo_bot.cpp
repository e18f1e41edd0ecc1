/*
 * Reads the bots' command lines, finds points on the UI to press, and plays a headless engine at a
 * fixed time step while its input is recorded. A bot makes a Session, starts with record or
 * recordFromLaunch and goes on only when that returns true. It then changes the input between
 * frames stepped by run or frames, and ends with stop or finish. The output path is kept from the
 * start of recording for the closing message.
 */
#include "demo_bot.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/ui/ui_rect.h"

namespace demobot {

namespace {

engine::EngineOptions quietHeadless(const std::string& content) {
  engine::EngineOptions opts;
  if (!content.empty()) opts.contentDir = content;
  opts.headless = true;
  opts.echoLog = false;
  return opts;
}

bool oneOf(const std::string& word, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return word == n; });
}

}  // namespace

bool Args::parse(int argc, char** argv, std::initializer_list<const char*> names,
                 std::initializer_list<const char*> lists) {
  // Words are taken in pairs, so a value is accepted as it stands, even one that looks like an
  // option. Pairs read before a failure stay in values_.
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
    if (i + 1 >= argc) return false;
    if (oneOf(name, names)) values_[name] = {argv[i + 1]};
    else if (oneOf(name, lists)) values_[name].push_back(argv[i + 1]);
    else return false;
  }
  return true;
}

std::string Args::get(const std::string& name, const std::string& fallback) const {
  auto it = values_.find(name);
  return it == values_.end() || it->second.empty() ? fallback : it->second.back();
}

std::vector<std::string> Args::all(const std::string& name) const {
  auto it = values_.find(name);
  return it == values_.end() ? std::vector<std::string>{} : it->second;
}

std::optional<engine::Vec2> rectCentre(engine::Engine& e, const std::string& path) {
  engine::Object* o = e.find(path);
  auto* r = o ? o->getComponent<engine::UiRect>() : nullptr;
  if (!r) return std::nullopt;
  engine::Rect s = r->screenRect();
  return engine::Vec2{s.x + s.w / 2, s.y + s.h / 2};
}

engine::Vec2 centreOf(engine::Engine& e, const std::string& path) {
  return rectCentre(e, path).value_or(engine::Vec2{-1, -1});
}

bool shown(engine::Engine& e, const std::string& path) {
  engine::Object* o = e.find(path);
  return o && o->activeInHierarchy();
}

// input_ is taken from engine_, so engine_ must stay declared before it in the class: members are
// initialised in declaration order.
Session::Session(std::string tool, const std::string& content)
    : tool_(std::move(tool)), engine_(quietHeadless(content)), input_(engine_.subsystem<engine::Input>()) {}

bool Session::record(const std::string& scene, const std::string& out) {
  // A missing input subsystem fails here, so after a true result input() can be used without a
  // null check.
  if (!input_ || !engine_.loadScene(scene)) {
    std::fprintf(stderr, "%s: cannot load %s\n", tool_.c_str(), scene.c_str());
    return false;
  }
  out_ = out;
  input_->startRecording(out, scene);
  return true;
}

bool Session::recordFromLaunch(const std::string& out) {
  if (!input_ || !engine_.loadScene(0)) {
    std::fprintf(stderr, "%s: cannot load the first scene\n", tool_.c_str());
    return false;
  }
  out_ = out;
  input_->startRecording(out, engine_.buildList().empty() ? "" : engine_.buildList()[0]);
  return true;
}

int64_t Session::run(int64_t maxFrames, const std::function<bool(int64_t)>& beforeFrame) {
  int64_t frame = 0;
  for (; frame < maxFrames && !engine_.quitRequested(); ++frame) {
    // Stopping here leaves this frame unplayed, so the result equals the number played: false at
    // frame 5 means 0 to 4 ran and 5 is returned.
    if (!beforeFrame(frame)) break;
    engine::runOneFrame(engine_, kFrame);
  }
  return frame;
}

void Session::frames(int n) {
  for (int i = 0; i < n && !engine_.quitRequested(); ++i) engine::runOneFrame(engine_, kFrame);
}

void Session::stop() {
  if (input_) input_->stopRecording();
}

void Session::finish(int64_t frames, const std::string& more) {
  stop();
  std::printf("%s: %lld frames recorded to %s%s\n", tool_.c_str(), static_cast<long long>(frames), out_.c_str(),
              more.c_str());
}

}  // namespace demobot
