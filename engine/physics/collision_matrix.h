// Which layers meet which. content/layers.json:
//   {"layers": ["Default", "Ground", "Player", ...],        (read by the core)
//    "ignore": [["Ghost", "Ground"], ["Ghost", "Player"]]}  (read here)
// Every pair of layers collides unless it is listed under "ignore"; the
// matrix applies to solid and trigger contacts alike, not to overlap tests
// (those take their own layer mask). Unknown names are content errors.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Engine;

class CollisionMatrix {
public:
  CollisionMatrix() { rows_.fill(0xffffffffu); }
  bool collides(int a, int b) const {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
    return (rows_[a] >> b) & 1u;
  }
  void setIgnore(int a, int b, bool ignore);
  uint32_t row(int layer) const { return layer >= 0 && layer < 32 ? rows_[layer] : 0xffffffffu; }

private:
  std::array<uint32_t, 32> rows_;
};

// Reads "ignore" of content/layers.json into a matrix (layer names via the
// engine). Unknown names are reported through `problems`.
CollisionMatrix loadCollisionMatrix(const Engine& e, std::vector<std::string>* problems = nullptr);

}  // namespace engine
