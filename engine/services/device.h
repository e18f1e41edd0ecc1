// What the game asks of the machine it runs on: opening an outside link with
// the desktop's handler, the device's model and operating system, the data
// folder, the local time, the clipboard, and a share stand-in that tells the
// player where the shared picture lies. One per engine.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class Device : public Subsystem {
public:
  explicit Device(Engine& e);
  static Device* of(Engine& e) { return e.subsystem<Device>(); }

  // ---- links
  // Opens http, https and mailto links with the desktop's handler (xdg-open),
  // started directly with the link as its one argument: no shell ever sees
  // it. Any other link, or a handler that cannot be started or fails, is
  // logged; false when the link was refused or the handler not started.
  bool openLink(const std::string& url);
  static bool allowedLink(const std::string& url);
  // Starts a program with these arguments and returns its process id (or -1
  // with the reason logged). Tests replace it to see what would be started.
  using Launcher = std::function<int(const std::vector<std::string>& argv)>;
  void setLauncher(Launcher l) { launcher_ = std::move(l); }
  const std::vector<std::string>& openedLinks() const { return opened_; }

  // ---- the machine
  std::string deviceModel() const;
  std::string operatingSystem() const;

  // ---- files and time
  // Where the game keeps its files (the preference store's folder).
  const std::filesystem::path& dataFolder() const { return dataFolder_; }
  void setDataFolder(std::filesystem::path p) { dataFolder_ = std::move(p); }
  // The local time as "yyyy-MM-dd-HHmmss".
  std::string localTimeStamp() const;
  void setClock(std::function<std::time_t()> clock) { clock_ = std::move(clock); }

  // ---- clipboard and share
  void setClipboard(const std::string& text);
  const std::string& clipboard() const { return clipboard_; }
  // The desktop has no share sheet: the picture stays in the data folder, a
  // notice names it for a few seconds and the path goes on the clipboard.
  void share(const std::filesystem::path& picture, const std::string& message);
  int shares() const { return shares_; }
  bool noticeShowing() const;
  std::string noticeText() const;

  void endFrame() override;

private:
  Launcher launcher_;
  std::vector<int> running_;  // handlers not yet reaped
  std::vector<std::string> opened_;
  std::filesystem::path dataFolder_;
  std::function<std::time_t()> clock_;
  std::string clipboard_;
  int shares_ = 0;
  Handle<Object> notice_;
  double noticeUntil_ = 0;
};

}  // namespace engine
