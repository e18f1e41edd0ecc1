#include "engine/core/routines.h"

#include <algorithm>

#include "engine/core/hook_guard.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"

namespace engine {

// One routine. Each component keeps its own in a list, in the order started,
// so that stopping or counting them never walks anyone else's; the list is
// let go of when the component goes (detachRoutines).
struct RoutineEntry {
  Routine::Handle h;
  Component* owner = nullptr;
  Handle<Component> ownerHandle;
  std::string name;
  bool dead = false;
  bool running = false;
  bool queued = false;  // held by the time queue, which frees it last
  bool listed = false;  // in its owner's list
  RoutineEntry* prev = nullptr;
  RoutineEntry* next = nullptr;

  void unlist() {
    if (!listed) return;
    (prev ? prev->next : owner->firstRoutine_) = next;
    (next ? next->prev : owner->lastRoutine_) = prev;
    prev = next = nullptr;
    listed = false;
  }
};

void detachRoutines(Component& owner) {
  for (RoutineEntry* e = owner.firstRoutine_; e;) {
    RoutineEntry* next = e->next;
    e->prev = e->next = nullptr;
    e->listed = false;
    e = next;
  }
  owner.firstRoutine_ = owner.lastRoutine_ = nullptr;
}

struct Routines::Call {
  Component* owner = nullptr;
  Handle<Component> ownerHandle;
  std::string name;
  double next = 0;
  float interval = -1;
  long long frame = 0;
  bool dead = false;
};

void Wait::await_suspend(Routine::Handle h) {
  const Time* t = h.promise().clock;
  WaitState& w = h.promise().wait;
  w.kind = kind;
  w.frame = t ? t->frameCount : 0;
  w.predicate = std::move(predicate);
  if (kind == WaitKind::Seconds) w.target = (t ? t->time : 0) + seconds;
  if (kind == WaitKind::RealSeconds) w.target = (t ? t->unscaledTime : 0) + seconds;
}

Routines::Routines(const Time& clock) : clock_(clock) {}

Routines::~Routines() { clear(); }

void Routines::clear() {
  for (auto& r : routines_) {
    r->unlist();
    if (r->h) r->h.destroy();
  }
  timeQueue_.clear();
  frameWaiters_.clear();
  endOfFrameWaiters_.clear();
  routines_.clear();
  calls_.clear();
}

void Routines::finish(Entry& e) {
  if (e.h.done() && e.h.promise().error) {
    try {
      std::rethrow_exception(e.h.promise().error);
    } catch (const std::exception& ex) {
      Log::error(e.owner->typeName() + " routine '" + e.name + "' failed: " + ex.what());
    } catch (...) {
      Log::error(e.owner->typeName() + " routine '" + e.name + "' failed");
    }
  }
  e.h.destroy();
  e.h = {};
  e.dead = true;
}

// Files a routine that has just suspended under what it waits for: scaled
// waits go to the time queue, so a frame touches only the routines that are
// due.
void Routines::file(Entry& e) {
  WaitState& w = e.h.promise().wait;
  if (w.kind == WaitKind::Seconds) {
    e.queued = true;
    timeQueue_.push_back({w.target, w.frame, &e});
    std::push_heap(timeQueue_.begin(), timeQueue_.end(), QueueLater{});
  } else if (w.kind == WaitKind::EndOfFrame) {
    endOfFrameWaiters_.push_back(&e);
  } else {
    frameWaiters_.push_back(&e);
  }
}

bool Routines::resume(Entry& e) {
  e.h.promise().wait.kind = WaitKind::None;
  e.running = true;
  e.h.resume();
  e.running = false;
  if (e.h.done() || e.dead) {
    finish(e);
    return false;
  }
  return true;
}

void Routines::start(Component& owner, Routine::Handle h, std::string name) {
  if (!owner.object().activeInHierarchy()) {
    // A routine cannot start on an inactive object.
    h.destroy();
    return;
  }
  owner.hadRoutines_ = true;
  h.promise().clock = &clock_;
  auto entry = std::make_unique<Entry>();
  entry->h = h;
  entry->owner = &owner;
  entry->ownerHandle.reset(&owner);
  entry->name = std::move(name);
  Entry* e = entry.get();
  routines_.push_back(std::move(entry));
  e->prev = owner.lastRoutine_;
  (owner.lastRoutine_ ? owner.lastRoutine_->next : owner.firstRoutine_) = e;
  owner.lastRoutine_ = e;
  e->listed = true;
  if (resume(*e)) file(*e);
}

void Routines::stop(Component& owner, const std::string* name) {
  if (!owner.hadRoutines_) return;
  // Only those started before this call.
  Entry* last = owner.lastRoutine_;
  for (Entry* r = owner.firstRoutine_; r; r = r == last ? nullptr : r->next) {
    if (r->dead) continue;
    if (name && r->name != *name) continue;
    r->dead = true;
    if (!r->running && r->h) {
      r->h.destroy();
      r->h = {};
    }
  }
}

int Routines::count(const Component& owner) const {
  int n = 0;
  for (const Entry* r = owner.firstRoutine_; r; r = r->next)
    if (!r->dead) ++n;
  return n;
}

void Routines::forget(Entry& e) { e.unlist(); }

void Routines::resumeDue(bool endOfFrame) {
  const Time& t = clock_;
  auto alive = [](Entry* e) {
    if (e->dead || !e->h) return false;
    if (!e->ownerHandle) {
      e->dead = true;
      e->h.destroy();
      e->h = {};
      return false;
    }
    return true;
  };
  if (endOfFrame) {
    std::vector<Entry*> due;
    due.swap(endOfFrameWaiters_);
    for (Entry* e : due)
      if (alive(e) && resume(*e)) file(*e);
  } else {
    // Scaled waits that have run out, in the order they run out.
    std::vector<QueueItem> notYet;
    std::vector<Entry*> due;
    while (!timeQueue_.empty() && timeQueue_.front().target <= t.time + 1e-9) {
      std::pop_heap(timeQueue_.begin(), timeQueue_.end(), QueueLater{});
      QueueItem item = timeQueue_.back();
      timeQueue_.pop_back();
      item.entry->queued = false;
      if (!alive(item.entry)) continue;
      if (item.frame >= t.frameCount) {
        notYet.push_back(item);  // suspended this very frame: resumes from the next one
        continue;
      }
      due.push_back(item.entry);
    }
    for (auto& item : notYet) {
      item.entry->queued = true;
      timeQueue_.push_back(item);
      std::push_heap(timeQueue_.begin(), timeQueue_.end(), QueueLater{});
    }
    std::vector<Entry*> waiting;
    waiting.swap(frameWaiters_);
    std::vector<Entry*> keep;
    for (Entry* e : waiting) {
      if (!alive(e)) continue;
      WaitState& w = e->h.promise().wait;
      bool ready = false;
      if (t.frameCount > w.frame) {
        switch (w.kind) {
          case WaitKind::RealSeconds: ready = t.unscaledTime >= w.target - 1e-9; break;
          case WaitKind::Until: try { ready = !w.predicate || w.predicate();
            } catch (const std::exception& ex) {
              Log::error(std::string("routine condition failed: ") + ex.what());
              ready = true;
            }
            break;
          default: ready = true; break;
        }
      }
      if (ready)
        due.push_back(e);
      else
        keep.push_back(e);
    }
    // Routines filed while these run wait for a later frame.
    frameWaiters_.insert(frameWaiters_.begin(), keep.begin(), keep.end());
    for (Entry* e : due)
      if (alive(e) && resume(*e)) file(*e);
  }
  if (++sweep_ >= 64 || routines_.size() > 2 * liveHint_ + 64) {
    sweep_ = 0;
    // The waiting lists let go of dead routines first; the time queue frees its
    // own.
    for (auto* list : {&frameWaiters_, &endOfFrameWaiters_})
      list->erase(std::remove_if(list->begin(), list->end(), [](Entry* e) { return e->dead; }), list->end());
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [this](auto& r) {
                                     if (!r->dead || r->running || r->queued) return false;
                                     forget(*r);
                                     return true;
                                   }),
                    routines_.end());
    liveHint_ = routines_.size();
  }
}

void Routines::addCall(Component& owner, const std::string& name, float delay, float interval) {
  if (!owner.object().activeInHierarchy()) return;
  owner.hadInvokes_ = true;
  auto e = std::make_unique<Call>();
  e->owner = &owner;
  e->ownerHandle.reset(&owner);
  e->name = name;
  e->next = clock_.time + delay;
  e->interval = interval;
  e->frame = clock_.frameCount;
  calls_.push_back(std::move(e));
}

void Routines::cancelCalls(Component& owner, const std::string* name) {
  if (!owner.hadInvokes_) return;
  for (auto& e : calls_)
    if (e->owner == &owner && (!name || e->name == *name)) e->dead = true;
}

bool Routines::calling(const Component& owner, const std::string& name) const {
  for (auto& e : calls_)
    if (!e->dead && e->owner == &owner && e->name == name) return true;
  return false;
}

void Routines::runDueCalls() {
  size_t n = calls_.size();
  for (size_t i = 0; i < n; ++i) {
    Call* e = calls_[i].get();
    if (e->dead) continue;
    Component* c = e->ownerHandle.get();
    if (!c) {
      e->dead = true;
      continue;
    }
    if (clock_.frameCount <= e->frame || clock_.time < e->next - 1e-9) continue;
    const TypeInfo* ti = c->typeInfo();
    const OpInfo* op = ti ? ti->op(e->name) : nullptr;
    if (!op) {
      Log::error("no operation named '" + e->name + "' on " + c->typeName() + " to call");
      e->dead = true;
      continue;
    }
    e->frame = clock_.frameCount;
    if (e->interval >= 0)
      e->next = e->interval > 0 ? e->next + e->interval : clock_.time;
    else
      e->dead = true;
    guardHook(*c, e->name.c_str(), [&] { op->call(*c, OpArg{}); });
  }
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](auto& e) { return e->dead; }), calls_.end());
}

}  // namespace engine
