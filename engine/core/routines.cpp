#include "engine/core/routines.h"

#include <algorithm>
#include <cstddef>

#include "engine/core/block_pool.h"
#include "engine/core/hook_guard.h"
#include "engine/core/log.h"
#include "engine/core/poison.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"

namespace engine {

// One routine. Each component keeps its own in a list, in the order started,
// so that stopping or counting them never walks anyone else's; the list is
// let go of when the component goes (detachRoutines).
struct RoutineEntry {
  static void* operator new(std::size_t size) { return takeSceneBlock(size); }
  static void operator delete(void* block, std::size_t size) noexcept { giveSceneBlock(block, size); }

  // What a frame reads of a routine that is due comes first, in one line.
  Routine::Handle h;
  Component* owner = nullptr;
  bool dead = false;
  bool running = false;
  bool queued = false;     // held by the time queue, which frees it last
  bool listed = false;     // in its owner's list
  bool ownerGone = false;  // the owner went away (detachRoutines); `owner` dangles
  long long queuedFrame = 0;  // the frame its wait in the time queue began
  RoutineEntry* prev = nullptr;
  RoutineEntry* next = nullptr;
  std::string name;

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
    e->ownerGone = true;
    e = next;
  }
  owner.firstRoutine_ = owner.lastRoutine_ = nullptr;
}

// ---- the blocks routines keep their state in

namespace {

// Freed blocks by size, in steps of 64 bytes up to 4 KB (larger ones go to
// the heap each time), kept for the thread's next routines.
constexpr std::size_t kBlockStep = 64;
constexpr std::size_t kBlockClasses = 64;

thread_local bool t_shelfGone = false;


struct BlockShelf {
  std::vector<void*> free[kBlockClasses];
  ~BlockShelf() {
    t_shelfGone = true;
    for (size_t c = 0; c < kBlockClasses; ++c)
      for (void* b : free[c]) {
        unpoisonBlock(b, (c + 1) * kBlockStep);
        giveSceneBlock(b, (c + 1) * kBlockStep);
      }
  }
};

thread_local BlockShelf t_shelf;

size_t blockClass(std::size_t size) { return (size + kBlockStep - 1) / kBlockStep - 1; }

}  // namespace

// New blocks come from the scene's memory, beside the objects they work on.
void* Routine::promise_type::operator new(std::size_t size) {
  const size_t c = blockClass(size);
  if (c >= kBlockClasses) return ::operator new(size);
  if (!t_shelfGone) {
    auto& f = t_shelf.free[c];
    if (!f.empty()) {
      void* b = f.back();
      f.pop_back();
      unpoisonBlock(b, (c + 1) * kBlockStep);
      return b;
    }
  }
  return takeSceneBlock((c + 1) * kBlockStep);
}

void Routine::promise_type::operator delete(void* block, std::size_t size) noexcept {
  const size_t c = blockClass(size);
  if (c >= kBlockClasses) {
    ::operator delete(block);
    return;
  }
  if (!t_shelfGone) {
    try {
      t_shelf.free[c].push_back(block);
      poisonBlock(block, (c + 1) * kBlockStep);
      return;
    } catch (...) {
    }
  }
  giveSceneBlock(block, (c + 1) * kBlockStep);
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
  spare_.clear();
  endedHeld_ = 0;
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
  markEnded(e);
}

void Routines::markEnded(Entry& e) {
  if (e.dead) return;
  e.dead = true;
  ++endedHeld_;
}

// Files a routine that has just suspended under what it waits for: scaled
// waits go to the time queue, so a frame touches only the routines that are
// due.
void Routines::file(Entry& e) {
  WaitState& w = e.h.promise().wait;
  if (w.kind == WaitKind::Seconds) {
    e.queued = true;
    e.queuedFrame = w.frame;
    timeQueue_.push(w.target, &e);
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
  std::unique_ptr<Entry> entry;
  if (spare_.empty()) {
    entry = std::make_unique<Entry>();
  } else {
    entry = std::move(spare_.back());
    spare_.pop_back();
    *entry = Entry{};
  }
  entry->h = h;
  entry->owner = &owner;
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
    markEnded(*r);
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

namespace {

// How many places ahead a frame asks memory for the routines it will resume.
constexpr size_t kAhead = 4;

// The routine's own state block: its place to go on from, its wait, its locals.
void prefetchState(const RoutineEntry& e) {
  if (!e.h) return;
  const char* frame = static_cast<const char*>(e.h.address());
  __builtin_prefetch(frame);
  __builtin_prefetch(frame + 64);
  // And the owner the routine goes on to work on (no harm if it has gone:
  // asking memory for a place never touches it).
  __builtin_prefetch(e.owner);
  __builtin_prefetch(reinterpret_cast<const char*>(e.owner) + 64);
}

}  // namespace

void Routines::resumeDue(bool endOfFrame) {
  const Time& t = clock_;
  auto alive = [this](Entry* e) {
    if (e->dead || !e->h) return false;
    if (e->ownerGone) {
      markEnded(*e);
      e->h.destroy();
      e->h = {};
      return false;
    }
    return true;
  };
  // The lists of this call are kept between frames, so a frame asks the heap
  // for nothing.
  std::vector<Entry*>& due = due_;
  due.clear();
  if (endOfFrame) {
    due.swap(endOfFrameWaiters_);
    for (Entry* e : due)
      if (alive(e) && resume(*e)) file(*e);
  } else {
    // Scaled waits that have run out, in the order they run out.
    std::vector<TimeQueue<Entry*>::Item>& notYet = notYet_;
    notYet.clear();
    // Taken off the queue first, then looked at: the routines of a large
    // scene are far apart in memory, so each is asked for a few places
    // before it is read.
    std::vector<TimeQueue<Entry*>::Item>& runOut = runOut_;
    runOut.clear();
    while (!timeQueue_.empty() && timeQueue_.front().target <= t.time + 1e-9) runOut.push_back(timeQueue_.pop());
    const size_t n = runOut.size();
    for (size_t i = 0; i < n; ++i) {
      if (i + kAhead < n) __builtin_prefetch(runOut[i + kAhead].value);
      auto& item = runOut[i];
      Entry* e = item.value;
      e->queued = false;
      if (!alive(e)) continue;
      if (e->queuedFrame >= t.frameCount) {
        notYet.push_back(item);  // suspended this very frame: resumes from the next one
        continue;
      }
      due.push_back(e);
    }
    for (auto& item : notYet) {
      item.value->queued = true;
      timeQueue_.putBack(item);
    }
    std::vector<Entry*>& waiting = waiting_;
    waiting.clear();
    waiting.swap(frameWaiters_);
    std::vector<Entry*>& keep = keep_;
    keep.clear();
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
    if (frameWaiters_.empty())
      frameWaiters_.swap(keep);
    else
      frameWaiters_.insert(frameWaiters_.begin(), keep.begin(), keep.end());
    const size_t dueCount = due.size();
    for (size_t i = 0; i < dueCount; ++i) {
      if (i + kAhead < dueCount) prefetchState(*due[i + kAhead]);
      Entry* e = due[i];
      if (alive(e) && resume(*e)) file(*e);
    }
  }
  due.clear();
  // Now and then the ended routines are let go of; a frame in which none has
  // ended since does not look them over.
  if (++sweep_ >= 64) {
    if (endedHeld_ > 0)
      freeEnded();
    else
      sweep_ = 0;
  } else if (routines_.size() > 2 * liveHint_ + 64) {
    freeEnded();
  }
}

void Routines::freeEnded() {
  sweep_ = 0;
  // The waiting lists let go of dead routines first; the time queue frees its
  // own.
  for (auto* list : {&frameWaiters_, &endOfFrameWaiters_})
    list->erase(std::remove_if(list->begin(), list->end(), [](Entry* e) { return e->dead; }), list->end());
  // Ended routines are kept for reuse by the next ones started.
  size_t kept = 0;
  for (size_t i = 0; i < routines_.size(); ++i) {
    std::unique_ptr<Entry>& r = routines_[i];
    if (r->dead && !r->running && !r->queued) {
      forget(*r);
      --endedHeld_;
      spare_.push_back(std::move(r));
      continue;
    }
    if (kept != i) routines_[kept] = std::move(r);
    ++kept;
  }
  routines_.resize(kept);
  liveHint_ = routines_.size();
}

void Routines::dropEnded() {
  // The time queue lets go of its ended routines too; the others keep their
  // order, which hangs only on when each was filed.
  timeQueue_.removeIf([](Entry* e) {
    if (!e->dead) return false;
    e->queued = false;
    return true;
  });
  freeEnded();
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
