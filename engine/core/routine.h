// Timed routines: C++20 coroutines owned by a component. A routine awaits
// wait(seconds), waitReal(seconds), nextFrame(), endOfFrame() or until(pred);
// every wait resumes no earlier than the next frame, so a routine that loops
// on zero-length waits can never hang a frame.
#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

struct Time;

enum class WaitKind { None, Seconds, RealSeconds, NextFrame, EndOfFrame, Until };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double target = 0;       // time (scaled or real) at which the wait ends
  long long frame = 0;     // frame in which the routine suspended
  std::function<bool()> predicate;
};

class Routine {
public:
  struct promise_type {
    WaitState wait;
    std::exception_ptr error;
    const Time* clock = nullptr;  // the clock of the engine that runs it
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    // A routine's state is kept in blocks the engine reuses, so starting and
    // ending routines (a scene of them going) asks the heap for little.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

struct Wait {
  WaitKind kind;
  double seconds = 0;
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// Scaled game time; stands still while the time scale is 0.
inline Wait wait(double seconds) { return {WaitKind::Seconds, seconds, {}}; }
// Real time, whatever the time scale.
inline Wait waitReal(double seconds) { return {WaitKind::RealSeconds, seconds, {}}; }
inline Wait nextFrame() { return {WaitKind::NextFrame, 0, {}}; }
// After this frame's drawing.
inline Wait endOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
// Checked once a frame from the next frame on.
inline Wait until(std::function<bool()> pred) { return {WaitKind::Until, 0, std::move(pred)}; }

}  // namespace engine
