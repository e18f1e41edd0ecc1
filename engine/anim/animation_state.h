// The skeleton player's timing: tracks of animation entries, set and queue,
// and the events an entry reports while it plays.
//
// Set replaces what plays on a track at once (queued entries are dropped).
// Queue appends: the entry starts when the current once-entry ends, at the end
// of the current cycle of a looping entry, or at once on an empty track; its
// delay counts from that point, and the entry before it keeps playing (a
// finished once-entry holds its last pose) until then. A once-entry that ends
// with nothing queued stays on its track, holding its last pose. Higher tracks
// are applied after lower ones, so track 1 overrides the channels it keys.
// With a mix time, an entry that takes over from another blends from the
// other's last pose over that time; this changes only the pose, never what
// current() reports or when events fire.
#pragma once

#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/skeleton.h"

namespace engine {

using EntryId = uint64_t;  // 0 is never a valid entry

enum class AnimationEventType {
  Start,     // the entry became its track's current entry
  Complete,  // a once-entry reached its end, or a looping entry finished a cycle
  End,       // the entry was replaced, cleared or dropped from the queue; it never plays again
};

struct AnimationEvent {
  AnimationEventType type = AnimationEventType::Start;
  int track = 0;
  EntryId entry = 0;
  std::string animation;
  int loops = 0;  // Complete: how many ends/cycles so far, counting this one
};

using AnimationListener = std::function<void(const AnimationEvent&)>;

struct TrackEntryInfo {
  EntryId id = 0;
  std::string animation;
  bool loop = false;
  float time = 0.0f;           // seconds since the entry started
  float animationTime = 0.0f;  // where in the animation: wrapped when looping, held at the end otherwise
  float duration = 0.0f;
  int loopsCompleted = 0;
};

class AnimationState {
public:
  static constexpr int kMaxTracks = 16;
  static constexpr size_t kMaxKeptEvents = 1024;

  AnimationState() = default;
  explicit AnimationState(std::shared_ptr<const SkeletonData> skeleton);

  // Changing the skeleton ends every entry.
  void setSkeleton(std::shared_ptr<const SkeletonData> skeleton);
  const std::shared_ptr<const SkeletonData>& skeleton() const { return skeleton_; }
  bool hasAnimation(std::string_view name) const;

  // Both return 0 and leave the track alone when the name is unknown, the
  // track is out of range or there is no skeleton; lastError() says which.
  EntryId setAnimation(int track, const std::string& name, bool loop);
  EntryId addAnimation(int track, const std::string& name, bool loop, float delay = 0.0f);
  void clearTrack(int track);
  void clearTracks();

  // Seconds over which an entry blends from the one it replaced (0: none).
  void setDefaultMix(float seconds) { defaultMix_ = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f; }
  float defaultMix() const { return defaultMix_; }

  // Advances every track by dt seconds (negative or non-finite dt counts as 0).
  void update(float dt);
  // Setup pose, then each track's current entry from track 0 up.
  void apply(SkeletonPose& pose) const;

  std::optional<TrackEntryInfo> current(int track) const;
  std::vector<std::string> queued(int track) const;
  int trackCount() const { return static_cast<int>(tracks_.size()); }

  // Called for every event, after the operation that raised it is complete,
  // so a listener may set or queue animations.
  void setListener(AnimationListener listener) { listener_ = std::move(listener); }
  // Called for one entry's events; dropped after its End. False if the entry is gone.
  bool setEntryListener(EntryId entry, AnimationListener listener);
  // Every event since the last call (the oldest are dropped past kMaxKeptEvents).
  std::vector<AnimationEvent> takeEvents();

  const std::string& lastError() const { return lastError_; }
  // Told each refused set or queue, with the same text as lastError().
  void setErrorListener(std::function<void(const std::string&)> listener) { errorListener_ = std::move(listener); }

private:
  struct Entry {
    EntryId id = 0;
    const AnimationData* animation = nullptr;
    bool loop = false;
    double delay = 0.0;
    double time = 0.0;
    int loopsCompleted = 0;
    // Queue head only: when it takes over, in the current entry's time, or
    // (on an empty track) the seconds still to wait.
    double startAt = 0.0;
    bool startAtKnown = false;
    // The replaced entry's pose, frozen where it stopped, blended out over mixDuration.
    const AnimationData* mixFrom = nullptr;
    float mixFromTime = 0.0f;
    float mixDuration = 0.0f;
    float mixTime = 0.0f;
  };
  struct Track {
    std::optional<Entry> current;
    std::deque<Entry> queue;
  };

  bool checkTrack(int track);
  void refuse(std::string message);
  const AnimationData* lookUp(const std::string& name);
  Entry makeEntry(const AnimationData* anim, bool loop, double delay);
  void scheduleHead(Track& track);
  void advanceEntry(int trackIndex, Entry& entry, double dt);
  void startEntry(int trackIndex, Track& track, Entry entry, const Entry* replaced);
  void endCurrent(int trackIndex, Track& track);
  void updateTrack(int trackIndex, Track& track, double dt);
  void raise(AnimationEventType type, int track, const Entry& entry);
  void dispatch();

  std::shared_ptr<const SkeletonData> skeleton_;
  std::vector<Track> tracks_;
  EntryId nextId_ = 1;
  std::string lastError_;
  float defaultMix_ = 0.0f;
  std::function<void(const std::string&)> errorListener_;
  AnimationListener listener_;
  std::map<EntryId, AnimationListener> entryListeners_;
  std::vector<AnimationEvent> pending_;  // raised, not yet dispatched
  std::deque<AnimationEvent> kept_;      // dispatched, not yet taken
  bool dispatching_ = false;
};

}  // namespace engine
