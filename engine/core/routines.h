// The routines and the delayed or repeated named calls of every component:
// what each waits for, and resuming it in the frame its wait is over.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/core/time_queue.h"

namespace engine {

class Component;
struct RoutineEntry;

// Lets go of a component's routines as the component goes away (its list of
// them lives in the component).
void detachRoutines(Component& owner);

class Routines {
public:
  explicit Routines(const Time& clock);
  ~Routines();
  Routines(const Routines&) = delete;
  Routines& operator=(const Routines&) = delete;

  // Runs the routine up to its first wait; none starts on an inactive object.
  void start(Component& owner, Routine::Handle h, std::string name);
  // Every routine of `owner`, or those started under `name`.
  void stop(Component& owner, const std::string* name);
  int count(const Component& owner) const;
  // Resumes the routines whose wait is over: those waiting on time, the next
  // frame or a condition, or (with `endOfFrame`) those waiting for the frame's
  // end.
  void resumeDue(bool endOfFrame);

  void addCall(Component& owner, const std::string& name, float delay, float interval);
  void cancelCalls(Component& owner, const std::string* name);
  bool calling(const Component& owner, const std::string& name) const;
  // Makes the calls that are due, each through the owner's registered
  // operation.
  void runDueCalls();

  // Ends every routine and call at once (the engine going away).
  void clear();
  // Frees now the routines that have ended (a scene torn down), so that the
  // frames after it have none of that work left.
  void dropEnded();
  // Routines held, running or ended and not let go of yet.
  size_t held() const { return routines_.size(); }

private:
  using Entry = RoutineEntry;
  struct Call;

  void file(Entry& e);
  bool resume(Entry& e);
  void finish(Entry& e);
  // Marks a routine ended, to be let go of by the next freeEnded.
  void markEnded(Entry& e);
  void freeEnded();
  // Drops a routine about to be freed from its owner's list.
  void forget(Entry& e);

  const Time& clock_;
  std::vector<std::unique_ptr<Entry>> routines_;  // owns every routine
  std::vector<std::unique_ptr<Entry>> spare_;     // ended, for the next ones started
  TimeQueue<Entry*> timeQueue_;                   // scaled waits, soonest first
  std::vector<Entry*> frameWaiters_;              // next frame, real time, conditions
  std::vector<Entry*> endOfFrameWaiters_;
  // Scratch lists of resumeDue.
  std::vector<Entry*> due_;
  std::vector<TimeQueue<Entry*>::Item> notYet_;
  std::vector<TimeQueue<Entry*>::Item> runOut_;
  std::vector<Entry*> waiting_;
  std::vector<Entry*> keep_;
  int sweep_ = 0;
  size_t liveHint_ = 0;
  size_t endedHeld_ = 0;  // ended and not let go of yet
  std::vector<std::unique_ptr<Call>> calls_;
};

}  // namespace engine
