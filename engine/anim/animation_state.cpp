/*
 * Plays skeleton animations on independent tracks and turns the result into a pose. Setting,
 * queueing, clearing and updating change the tracks first and only collect events; dispatch() then
 * hands these to the listeners, so no listener runs while a track is half changed. Time moves in
 * updateTrack(), which cuts a frame at the moment a queued entry takes over and gives the rest to
 * the new one. apply() only reads the entries, so it can be called any number of times between
 * updates.
 */
#include "engine/anim/animation_state.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Durations and frame times are floats, so an entry advanced by frames that
// add up to a cycle can land a hair short of it; a tolerance far below one
// frame counts that cycle as finished.
constexpr double kEps = 1e-5;
// A huge frame on a very short loop must not flood the event list.
constexpr int kMaxCompletesPerStep = 64;

// The tolerance here is a fraction of a cycle: 1.999995 cycles count as 2.
int cyclesAt(double time, double duration) { return static_cast<int>(std::floor(time / duration + kEps)); }

// A loop wraps, so 2.5 s into a 1 s animation gives 0.5; a once-entry stops at its duration
// however far its time has run on.
double animationTimeOf(double time, double duration, bool loop) {
  if (!loop) return std::min(time, duration);
  const double t = std::fmod(time, duration);
  return t < 0.0 ? 0.0 : t;
}

// Moves `to` back toward `from` by (1 - alpha); rotations take the short way round.
void blendPoses(const SkeletonPose& from, SkeletonPose& to, float alpha) {
  for (size_t i = 0; i < to.local.size() && i < from.local.size(); ++i) {
    const BonePose& a = from.local[i];
    BonePose& b = to.local[i];
    // The remainder lies within -180 to 180: from 350 to 10 degrees the turn is +20, not -340, and
    // half way is 360.
    const float turn = std::remainder(b.rotation - a.rotation, 360.0f);
    b.rotation = a.rotation + turn * alpha;
    b.x = a.x + (b.x - a.x) * alpha;
    b.y = a.y + (b.y - a.y) * alpha;
    b.scaleX = a.scaleX + (b.scaleX - a.scaleX) * alpha;
    b.scaleY = a.scaleY + (b.scaleY - a.scaleY) * alpha;
  }
}

}  // namespace

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> skeleton) : skeleton_(std::move(skeleton)) {}

void AnimationState::setSkeleton(std::shared_ptr<const SkeletonData> skeleton) {
  // Must come first: entries hold bare pointers into the old skeleton's animations, and raising
  // End reads their names.
  clearTracks();
  tracks_.clear();
  skeleton_ = std::move(skeleton);
}

bool AnimationState::hasAnimation(std::string_view name) const {
  return skeleton_ && skeleton_->hasAnimation(name);
}

bool AnimationState::checkTrack(int track) {
  if (track < 0 || track >= kMaxTracks) {
    refuse("track " + std::to_string(track) + " is out of range (0-" + std::to_string(kMaxTracks - 1) + ")");
    return false;
  }
  // Growing the vector moves the tracks, so callers take their Track reference only after this
  // check. Skipped lower tracks are created empty.
  if (static_cast<size_t>(track) >= tracks_.size()) tracks_.resize(static_cast<size_t>(track) + 1);
  return true;
}

const AnimationData* AnimationState::lookUp(const std::string& name) {
  if (!skeleton_) {
    refuse("no skeleton to play \"" + name + "\" on");
    return nullptr;
  }
  const AnimationData* anim = skeleton_->findAnimation(name);
  if (!anim) refuse("skeleton \"" + skeleton_->name + "\" has no animation \"" + name + "\"");
  return anim;
}

void AnimationState::refuse(std::string message) {
  // The text stays until the next refusal; a later success does not clear it. The error listener
  // is called right here, not through dispatch().
  lastError_ = std::move(message);
  if (errorListener_) errorListener_(lastError_);
}

AnimationState::Entry AnimationState::makeEntry(const AnimationData* anim, bool loop, double delay) {
  Entry e;
  e.id = nextId_++;
  e.animation = anim;
  e.loop = loop;
  e.delay = std::isfinite(delay) && delay > 0.0 ? delay : 0.0;
  return e;
}

// Events come out in a fixed order: End for each queued entry, End for the current one, then Start
// for the new one. The name is looked up before the track is checked, so an unknown name creates
// no tracks.
EntryId AnimationState::setAnimation(int track, const std::string& name, bool loop) {
  const AnimationData* anim = lookUp(name);
  if (!anim || !checkTrack(track)) return 0;
  Track& t = tracks_[track];
  for (const Entry& dropped : t.queue) raise(AnimationEventType::End, track, dropped);
  t.queue.clear();
  // A copy, because endCurrent() empties the slot while startEntry() still needs the old animation
  // and time to blend from.
  std::optional<Entry> replaced = t.current;
  endCurrent(track, t);
  Entry e = makeEntry(anim, loop, 0.0);
  const EntryId id = e.id;
  startEntry(track, t, std::move(e), replaced ? &*replaced : nullptr);
  dispatch();
  return id;
}

EntryId AnimationState::addAnimation(int track, const std::string& name, bool loop, float delay) {
  const AnimationData* anim = lookUp(name);
  if (!anim || !checkTrack(track)) return 0;
  Track& t = tracks_[track];
  Entry e = makeEntry(anim, loop, delay);
  const EntryId id = e.id;
  t.queue.push_back(std::move(e));
  // Does nothing if an earlier entry is already scheduled as head; this one then gets its start
  // time when it reaches the front.
  scheduleHead(t);
  // Starts at once when nothing is in the way (empty track, finished once-entry).
  updateTrack(track, t, 0.0);
  dispatch();
  return id;
}

void AnimationState::clearTrack(int track) {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return;
  Track& t = tracks_[track];
  // Here the current entry's End precedes those of the queue, the reverse of setAnimation().
  endCurrent(track, t);
  for (const Entry& dropped : t.queue) raise(AnimationEventType::End, track, dropped);
  t.queue.clear();
  dispatch();
}

void AnimationState::clearTracks() {
  for (int i = 0; i < static_cast<int>(tracks_.size()); ++i) {
    Track& t = tracks_[i];
    endCurrent(i, t);
    for (const Entry& dropped : t.queue) raise(AnimationEventType::End, i, dropped);
    t.queue.clear();
  }
  dispatch();
}

void AnimationState::scheduleHead(Track& track) {
  if (track.queue.empty()) return;
  Entry& head = track.queue.front();
  // The start is fixed once. Worked out afresh after each cycle, a delay longer than the loop
  // would keep moving it away.
  if (head.startAtKnown) return;
  head.startAtKnown = true;
  if (!track.current) {
    head.startAt = head.delay;
    return;
  }
  const Entry& cur = *track.current;
  const double d = cur.animation->duration;
  double boundary;
  // A 2 s loop at 2.5 s has one cycle done, so the boundary is 4 s and a delay of 0.5 gives 4.5. A
  // finished once-entry counts from its present time, as its end has already passed.
  if (cur.loop)
    boundary = (cur.loopsCompleted + 1) * d;
  else
    boundary = cur.loopsCompleted > 0 ? cur.time : d;
  head.startAt = boundary + head.delay;
}

void AnimationState::advanceEntry(int trackIndex, Entry& entry, double dt) {
  entry.time += dt;
  if (entry.mixFrom) {
    entry.mixTime += static_cast<float>(dt);
    if (entry.mixTime >= entry.mixDuration) entry.mixFrom = nullptr;
  }
  const double d = entry.animation->duration;
  if (entry.loop) {
    const int target = cyclesAt(entry.time, d);
    int raised = 0;
    while (entry.loopsCompleted < target) {
      ++entry.loopsCompleted;
      // Past the limit only the last cycle is reported, but all are counted: 200 cycles in one
      // step raise 65 events and leave loopsCompleted at 200.
      if (raised < kMaxCompletesPerStep || entry.loopsCompleted == target) {
        raise(AnimationEventType::Complete, trackIndex, entry);
        ++raised;
      }
    }
  } else if (entry.loopsCompleted == 0 && entry.time >= d - kEps) {
    // Doubles as the finished mark, so Complete fires once although time keeps growing while the
    // pose is held.
    entry.loopsCompleted = 1;
    raise(AnimationEventType::Complete, trackIndex, entry);
  }
}

void AnimationState::startEntry(int trackIndex, Track& track, Entry entry, const Entry* replaced) {
  entry.time = 0.0;
  entry.loopsCompleted = 0;
  entry.mixFrom = nullptr;
  if (replaced && defaultMix_ > 0.0f) {
    // Only the replaced entry's own animation is kept, so a blend cut short by another starts from
    // that animation's plain pose, not from the mixture on show.
    entry.mixFrom = replaced->animation;
    entry.mixFromTime =
        static_cast<float>(animationTimeOf(replaced->time, replaced->animation->duration, replaced->loop));
    entry.mixDuration = defaultMix_;
    entry.mixTime = 0.0f;
  }
  track.current = std::move(entry);
  raise(AnimationEventType::Start, trackIndex, *track.current);
  // The next in line can be timed only now that it has a current entry to count from.
  scheduleHead(track);
}

void AnimationState::endCurrent(int trackIndex, Track& track) {
  if (!track.current) return;
  raise(AnimationEventType::End, trackIndex, *track.current);
  track.current.reset();
  // The head's start was counted from the entry that just went.
  if (!track.queue.empty()) track.queue.front().startAtKnown = false;
}

void AnimationState::updateTrack(int trackIndex, Track& track, double dt) {
  double remaining = dt;
  // Each pass either returns or moves one entry out of the queue, which is finite.
  for (;;) {
    if (!track.current) {
      if (track.queue.empty()) return;
      scheduleHead(track);
      Entry& head = track.queue.front();
      // With nothing playing, startAt is a countdown: 0.3 s less a 0.1 s frame leaves 0.2. A wait
      // that equals the frame starts the entry now.
      if (head.startAt > remaining) {
        head.startAt -= remaining;
        return;
      }
      remaining -= std::max(head.startAt, 0.0);
      Entry next = std::move(head);
      track.queue.pop_front();
      startEntry(trackIndex, track, std::move(next), nullptr);
      continue;
    }
    Entry& cur = *track.current;
    if (!track.queue.empty()) {
      scheduleHead(track);
      const double until = std::max(track.queue.front().startAt - cur.time, 0.0);
      // With a 1 s once-entry at 0.9 and a frame of 0.25, the old entry gets 0.1 and completes,
      // and the new one starts with the remaining 0.15.
      if (until <= remaining) {
        advanceEntry(trackIndex, cur, until);
        remaining -= until;
        Entry next = std::move(track.queue.front());
        track.queue.pop_front();
        raise(AnimationEventType::End, trackIndex, cur);
        // cur refers into track.current, so End is raised and the entry moved out before the
        // reset.
        Entry replaced = std::move(cur);
        track.current.reset();
        startEntry(trackIndex, track, std::move(next), &replaced);
        continue;
      }
    }
    advanceEntry(trackIndex, cur, remaining);
    return;
  }
}

void AnimationState::update(float dt) {
  const double step = std::isfinite(dt) && dt > 0.0f ? static_cast<double>(dt) : 0.0;
  for (int i = 0; i < static_cast<int>(tracks_.size()); ++i) updateTrack(i, tracks_[i], step);
  // Once, after the loop: a listener that sets a higher track may resize tracks_ and would
  // invalidate the reference in use.
  dispatch();
}

void AnimationState::apply(SkeletonPose& pose) const {
  if (!skeleton_) return;
  pose.setToSetup(*skeleton_);
  for (const Track& t : tracks_) {
    if (!t.current) continue;
    const Entry& e = *t.current;
    const float at = static_cast<float>(animationTimeOf(e.time, e.animation->duration, e.loop));
    if (!e.mixFrom || e.mixDuration <= 0.0f) {
      pose.apply(*skeleton_, *e.animation, at);
      continue;
    }
    SkeletonPose from;
    // Both sides of the blend start from what the lower tracks produced, so bones that neither
    // animation keys come out unchanged.
    from.local = pose.local;
    from.apply(*skeleton_, *e.mixFrom, e.mixFromTime);
    pose.apply(*skeleton_, *e.animation, at);
    // The weight runs from 0, all old pose, to 1: 0.05 s into a 0.2 s mix gives 0.25.
    blendPoses(from, pose, std::clamp(e.mixTime / e.mixDuration, 0.0f, 1.0f));
  }
  pose.updateWorld(*skeleton_);
}

std::optional<TrackEntryInfo> AnimationState::current(int track) const {
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size() || !tracks_[track].current) return std::nullopt;
  const Entry& e = *tracks_[track].current;
  TrackEntryInfo info;
  info.id = e.id;
  info.animation = e.animation->name;
  info.loop = e.loop;
  info.time = static_cast<float>(e.time);
  info.animationTime = static_cast<float>(animationTimeOf(e.time, e.animation->duration, e.loop));
  info.duration = e.animation->duration;
  info.loopsCompleted = e.loopsCompleted;
  return info;
}

std::vector<std::string> AnimationState::queued(int track) const {
  std::vector<std::string> names;
  if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return names;
  for (const Entry& e : tracks_[track].queue) names.push_back(e.animation->name);
  return names;
}

// Outside a listener, setAnimation() has already delivered Start when it returns the id, so a
// listener attached afterwards does not hear it.
bool AnimationState::setEntryListener(EntryId entry, AnimationListener listener) {
  for (const Track& t : tracks_) {
    bool found = t.current && t.current->id == entry;
    for (const Entry& e : t.queue) found = found || e.id == entry;
    if (found) {
      entryListeners_[entry] = std::move(listener);
      return true;
    }
  }
  return false;
}

std::vector<AnimationEvent> AnimationState::takeEvents() {
  std::vector<AnimationEvent> out(kept_.begin(), kept_.end());
  kept_.clear();
  return out;
}

void AnimationState::raise(AnimationEventType type, int track, const Entry& entry) {
  // Name and count are copied, so the event stays valid after its entry is gone.
  pending_.push_back({type, track, entry.id, entry.animation->name, entry.loopsCompleted});
}

void AnimationState::dispatch() {
  // A listener that sets an animation lands here again; the outer loop picks
  // up what it raised.
  if (dispatching_) return;
  dispatching_ = true;
  while (!pending_.empty()) {
    std::vector<AnimationEvent> batch;
    // Listeners may raise more events; swapping keeps the list being walked untouched, and the new
    // ones follow as the next batch.
    batch.swap(pending_);
    for (const AnimationEvent& ev : batch) {
      kept_.push_back(ev);
      if (kept_.size() > kMaxKeptEvents) kept_.pop_front();
      if (listener_) {
        // Called through a copy, since the listener may replace itself during the call.
        AnimationListener l = listener_;
        l(ev);
      }
      auto it = entryListeners_.find(ev.entry);
      if (it != entryListeners_.end()) {
        AnimationListener l = it->second;
        // Erased before the call, because the listener may change the map and leave the iterator
        // invalid.
        if (ev.type == AnimationEventType::End) entryListeners_.erase(it);
        l(ev);
      }
    }
  }
  dispatching_ = false;
}

}  // namespace engine
