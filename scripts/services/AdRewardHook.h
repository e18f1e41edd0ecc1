// Where a watched rewarded video is reported. The ad reward manager puts its
// OnAdComplete here while it lives; with no one listening a reward is dropped.
#pragma once

#include <functional>

struct AdRewardHook {
  static std::function<void()> onAdComplete;
  // Tells the listener, if there is one.
  static void adCompleted() {
    if (onAdComplete) onAdComplete();
  }
};
