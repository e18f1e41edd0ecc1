// A queue of timed waits, soonest first; waits for the same moment come out
// in the order they were filed.
//
// Most waits are filed later than every wait already held (a routine that
// waits the same time again and again), so those go on the end of a sorted
// run read from the front, which costs a frame no search and reads memory in
// order, however large the scene. A wait that falls before the run's end
// goes to a heap beside it; taking the soonest compares the two fronts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace engine {

template <class T>
class TimeQueue {
public:
  struct Item {
    double target;
    uint64_t order;  // when it was filed: the tie-break for equal targets
    T value;
  };

  bool empty() const { return head_ == run_.size() && heap_.empty(); }
  size_t size() const { return run_.size() - head_ + heap_.size(); }
  void clear() {
    run_.clear();
    head_ = 0;
    heap_.clear();
  }

  // Files a new wait, after every wait filed before it for the same moment.
  // A wait for no number at all is a wait for ever.
  void push(double target, T value) {
    put({target == target ? target : std::numeric_limits<double>::infinity(), nextOrder_++, value});
  }
  // Puts back a wait taken off, in the place it had.
  void putBack(const Item& item) { put(item); }

  // The soonest; the queue must not be empty.
  const Item& front() const { return fromRun() ? run_[head_] : heap_.front(); }

  // Takes the soonest off; the queue must not be empty.
  Item pop() {
    if (fromRun()) {
      Item item = run_[head_++];
      if (head_ == run_.size()) {
        run_.clear();
        head_ = 0;
      } else if (head_ >= 1024 && head_ * 2 >= run_.size()) {
        run_.erase(run_.begin(), run_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
      }
      return item;
    }
    std::pop_heap(heap_.begin(), heap_.end(), Later{});
    Item item = heap_.back();
    heap_.pop_back();
    return item;
  }

  // Drops every wait whose value `drop` picks; the others keep their order.
  template <class F>
  void removeIf(F drop) {
    run_.erase(run_.begin(), run_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
    run_.erase(std::remove_if(run_.begin(), run_.end(), [&](const Item& i) { return drop(i.value); }), run_.end());
    const size_t before = heap_.size();
    heap_.erase(std::remove_if(heap_.begin(), heap_.end(), [&](const Item& i) { return drop(i.value); }),
                heap_.end());
    if (heap_.size() != before) std::make_heap(heap_.begin(), heap_.end(), Later{});
  }

private:
  static bool sooner(const Item& a, const Item& b) {
    return a.target < b.target || (a.target == b.target && a.order < b.order);
  }
  struct Later {
    bool operator()(const Item& a, const Item& b) const { return sooner(b, a); }
  };

  bool fromRun() const { return head_ < run_.size() && (heap_.empty() || sooner(run_[head_], heap_.front())); }

  void put(const Item& item) {
    if (head_ == run_.size() || !sooner(item, run_.back())) {
      run_.push_back(item);
    } else {
      heap_.push_back(item);
      std::push_heap(heap_.begin(), heap_.end(), Later{});
    }
  }

  std::vector<Item> run_;  // sorted, soonest at head_
  size_t head_ = 0;
  std::vector<Item> heap_;
  uint64_t nextOrder_ = 0;
};

}  // namespace engine
