// The runner's two level events, game start and game over. They are class
// statics and outlive a scene, so every listener unsubscribes when it is
// destroyed (a `Subscription` does it for its owner).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class GameEventManager {
public:
  using GameEvent = std::function<void()>;

  // One static event: listeners called in the order they subscribed.
  class Event {
  public:
    uint64_t subscribe(GameEvent listener);
    void unsubscribe(uint64_t id);
    void raise() const;
    size_t listeners() const { return listeners_.size(); }

  private:
    std::vector<std::pair<uint64_t, GameEvent>> listeners_;
    uint64_t next_ = 1;
  };

  // Keeps one listener subscribed for as long as it lives.
  class Subscription {
  public:
    Subscription() = default;
    Subscription(Event& e, GameEvent listener) : event_(&e), id_(e.subscribe(std::move(listener))) {}
    Subscription(Subscription&& o) noexcept { *this = std::move(o); }
    Subscription& operator=(Subscription&& o) noexcept;
    ~Subscription() { reset(); }
    void reset();

  private:
    Event* event_ = nullptr;
    uint64_t id_ = 0;
  };

  static Event GameStart;
  static Event GameOver;

  static void TriggerGameStart() { GameStart.raise(); }
  static void TriggerGameOver() { GameOver.raise(); }
};
