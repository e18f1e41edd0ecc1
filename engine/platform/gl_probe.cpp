/*
 * Forks a child that starts SDL's video system, makes a hidden GL window and writes the driver's
 * name into a pipe, while the parent gathers the bytes until end of file or the deadline. The
 * driver is thus loaded in the child alone. No fork is made when SDL's video system is already up
 * or more than one thread is counted, so the call belongs early in the run.
 */
#include "engine/platform/gl_probe.h"

#include <SDL.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <string>

#include "engine/core/log.h"

namespace engine {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;

// Runs in the child: only SDL's video system and the GL driver, then out
// without running anything the parent set to run at exit.
[[noreturn]] void reportGlRenderer(int out) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    SDL_Window* w = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext ctx = w ? SDL_GL_CreateContext(w) : nullptr;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = ctx ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")) : nullptr;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (name) {
      const char* text = reinterpret_cast<const char*>(name);
      size_t left = std::strlen(text);
      // A write may take only part of the text, so the loop goes on from where the last one
      // stopped.
      while (left > 0) {
        const ssize_t n = write(out, text, left);
        if (n <= 0) break;
        text += n;
        left -= static_cast<size_t>(n);
      }
    }
  }
  _exit(0);
}

}  // namespace

int threadsRunning() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return 0;
  int n = 0;
  // The directory has one entry for each thread; the test on the first character leaves out "."
  // and "..".
  while (const dirent* t = readdir(tasks))
    if (t->d_name[0] != '.') ++n;
  closedir(tasks);
  return n;
}

std::string probeGlRenderer(int timeoutMs) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return {};
  if (const int threads = threadsRunning(); threads > 1) {
    Log::warning("the GL driver is not asked for its name: " + std::to_string(threads - 1) +
                 " other thread(s) already run, and a child forked now could hang on a lock one of them holds");
    return {};
  }
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return {};
  }
  if (child == 0) {
    close(fds[0]);
    reportGlRenderer(fds[1]);
  }
  // The parent must give up its own copy of the write end, or the read below would never meet end
  // of file after the child exits.
  close(fds[1]);
  std::string name;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  bool ended = false;
  while (!ended) {
    // The time left is worked out afresh on each turn, so partial reads and interrupted polls
    // cannot stretch the total wait.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buf[256];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ended = true;
    else name.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (!ended) {
    kill(child, SIGKILL);
    name.clear();  // cut short: not to be trusted
  }
  // The child is reaped whether it answered or was killed; otherwise it would stay behind as a
  // zombie.
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended) Log::info("the GL driver did not give its name within " + std::to_string(timeoutMs) + " ms");
  else Log::info(name.empty() ? std::string("no GL context could be made") : "the GL driver is " + name);
  return name;
}

}  // namespace engine
