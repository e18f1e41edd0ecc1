#include "heroes/runner/GameEventManager.h"

#include <algorithm>

GameEventManager::Event GameEventManager::GameStart;
GameEventManager::Event GameEventManager::GameOver;

uint64_t GameEventManager::Event::subscribe(GameEvent listener) {
  listeners_.emplace_back(next_, std::move(listener));
  return next_++;
}

void GameEventManager::Event::unsubscribe(uint64_t id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void GameEventManager::Event::raise() const {
  // A listener may unsubscribe (or subscribe) while the event runs: call the
  // ones subscribed when it was raised and still subscribed when their turn
  // comes.
  auto snapshot = listeners_;
  for (auto& [id, fn] : snapshot) {
    bool still = std::any_of(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; });
    if (still && fn) fn();
  }
}

GameEventManager::Subscription& GameEventManager::Subscription::operator=(Subscription&& o) noexcept {
  if (this != &o) {
    reset();
    event_ = std::exchange(o.event_, nullptr);
    id_ = std::exchange(o.id_, 0);
  }
  return *this;
}

void GameEventManager::Subscription::reset() {
  if (event_) event_->unsubscribe(id_);
  event_ = nullptr;
}
