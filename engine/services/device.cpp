/*
 * Opens links in an external handler, describes the machine and its local time, and fills the
 * clipboard, which also serves as the way to share a picture. openLink checks the link, starts the
 * handler and keeps its process id; endFrame later collects the exit status without waiting. share
 * puts the picture's path on the clipboard and builds an on-screen notice, which endFrame also
 * takes down once its time is up. Both jobs therefore depend on endFrame being called regularly.
 */
#include "engine/services/device.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

// POSIX leaves this declaration to the program; passing it on gives the started handler the same
// environment as the game.
extern char** environ;

namespace engine {

namespace {

const SubsystemRegistration kDeviceRegistered("Device", [](Engine& e) { return std::make_unique<Device>(e); });

constexpr double kNoticeSeconds = 5.0;

// Returns the child's process id, or -1 when it could not be started. A positive id must be waited
// for later, which endFrame does.
int spawnProgram(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // The pointers borrow from argv's strings, so argv must stay unchanged until the spawn call
  // returns.
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // Looks the program up on PATH and runs it without a shell, so each argument arrives as one
  // piece. The error number is the return value, not errno.
  int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    Log::warning("could not start " + argv[0] + ": " + std::strerror(rc));
    return -1;
  }
  return static_cast<int>(pid);
}

// Trimming the end first means an all-blank string is already empty when the second loop starts; "
// ab \n" becomes " ab", then "ab".
std::string trimmed(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

// A file that is absent or unreadable gives an empty string, which deviceModel relies on for its
// fallback.
std::string firstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  if (in) std::getline(in, line);
  return trimmed(line);
}

}  // namespace

Device::Device(Engine& e) : Subsystem(e), launcher_(spawnProgram) {}

bool Device::allowedLink(const std::string& url) {
  size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string scheme = url.substr(0, colon);
  // Only the copied scheme is lowered, so "HTTPS:" passes while the link itself goes to the
  // handler unchanged.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme != "http" && scheme != "https" && scheme != "mailto") return false;
  // Whitespace and control characters have no place in a link a handler is given.
  return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 32 || c == 127; });
}

bool Device::openLink(const std::string& url) {
  if (!allowedLink(url)) {
    Log::warning("not opening '" + url + "': only http, https and mailto links are opened");
    return false;
  }
  int pid = launcher_({"xdg-open", url});
  if (pid < 0) {
    Log::warning("could not open '" + url + "'");
    return false;
  }
  opened_.push_back(url);
  // An id of 0 counts as opened but is not tracked, because waitpid takes 0 to mean any child in
  // the process group.
  if (pid > 0) running_.push_back(pid);
  return true;
}

void Device::endFrame() {
  // The handler reports its failure by its exit status; it is collected
  // here so that no finished handler is left behind as a zombie.
  for (auto it = running_.begin(); it != running_.end();) {
    int status = 0;
    // WNOHANG keeps the frame from stalling: 0 means still running, so the entry stays for the
    // next frame; an error drops it silently.
    pid_t r = waitpid(static_cast<pid_t>(*it), &status, WNOHANG);
    if (r == 0) {
      ++it;
      continue;
    }
    if (r > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
      Log::warning("the link handler failed (status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
    it = running_.erase(it);
  }
  // Unscaled time lets the notice expire even when game time is slowed or stopped.
  if (notice_ && engine().time().unscaledTime >= noticeUntil_) {
    engine().destroy(notice_.get());
    notice_ = {};
  }
}

std::string Device::deviceModel() const {
  std::string vendor = firstLine("/sys/devices/virtual/dmi/id/sys_vendor");
  std::string product = firstLine("/sys/devices/virtual/dmi/id/product_name");
  // With both files empty this trims a lone space to nothing, and the kernel's machine name is
  // used instead.
  std::string model = trimmed(vendor + " " + product);
  if (!model.empty()) return model;
  utsname u{};
  if (uname(&u) == 0) return std::string(u.machine) + " computer";
  return "unknown";
}

std::string Device::operatingSystem() const {
  std::string pretty;
  std::ifstream in("/etc/os-release");
  for (std::string line; std::getline(in, line);) {
    // Searching backwards from position 0 can match only at the line's start; the prefix is 12
    // characters long, hence the substr below.
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    pretty = line.substr(12);
    if (pretty.size() >= 2 && pretty.front() == '"' && pretty.back() == '"') pretty = pretty.substr(1, pretty.size() - 2);
  }
  utsname u{};
  std::string kernel = uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : "";
  if (pretty.empty()) return kernel.empty() ? "unknown" : kernel;
  return kernel.empty() ? pretty : pretty + " (" + kernel + ")";
}

std::string Device::localTimeStamp() const {
  std::time_t now = clock_ ? clock_() : std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  // A four-digit year gives 17 characters, as in 2024-01-31-235959, well within the buffer.
  std::strftime(buf, sizeof buf, "%Y-%m-%d-%H%M%S", &local);
  return buf;
}

void Device::setClipboard(const std::string& text) {
  // The text is kept here first, so it is remembered even when SDL's video part is not running or
  // refuses it.
  clipboard_ = text;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(text.c_str()) != 0)
    Log::warning(std::string("could not fill the clipboard: ") + SDL_GetError());
}

void Device::share(const std::filesystem::path& picture, const std::string& message) {
  ++shares_;
  setClipboard(picture.string());
  Log::info("share: " + message + " [" + picture.string() + "]");
  // The earlier notice goes first, so a second share replaces it and starts a new full period.
  if (notice_) engine().destroy(notice_.get());
  Engine& e = engine();
  Object& root = e.createObject("ShareNotice");
  e.dontDestroyOnLoad(root);
  root.addComponent<Canvas>().sortingOrder = 900;
  auto& scaler = root.addComponent<CanvasScaler>();
  scaler.referenceResolution = {1280, 720};
  scaler.matchWidthOrHeight = 0.5f;
  root.addComponent<UiRect>().stretch();
  Object& card = e.createObject("Card", &root);
  auto& r = card.addComponent<UiRect>();
  r.anchorMin = {0.1f, 0.03f};
  r.anchorMax = {0.9f, 0.2f};
  r.sizeDelta = {0, 0};
  card.addComponent<Image>().color = {0.05f, 0.08f, 0.14f, 0.92f};
  Object& line = e.createObject("Text", &card);
  auto& lr = line.addComponent<UiRect>();
  lr.anchorMin = {0.03f, 0};
  lr.anchorMax = {0.97f, 1};
  lr.sizeDelta = {0, 0};
  auto& t = line.addComponent<Text>();
  t.text = "Picture saved for sharing: " + picture.string() + "\nIts path is on the clipboard.";
  t.fontSize = 22;
  t.color = Color::white();
  t.alignment = TextAlign::MiddleCenter;
  t.raycastTarget = false;
  notice_ = &root;
  // Shared at 12.0 seconds, the notice goes in the first endFrame at or after 17.0.
  noticeUntil_ = e.time().unscaledTime + kNoticeSeconds;
}

bool Device::noticeShowing() const { return static_cast<bool>(notice_); }

std::string Device::noticeText() const {
  if (!notice_) return {};
  auto* t = notice_->getComponentInChildren<Text>();
  return t ? t->text : std::string();
}

}  // namespace engine
