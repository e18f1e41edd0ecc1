#include "engine/render/triangle_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

constexpr int64_t kSub = 16;  // corner positions are held to 1/kSub of a pixel
// Corners farther out than this (in pixels) are refused: the edge sums
// below stay well inside 64 bits.
constexpr float kFarthest = float(1 << 20);

// Whole-number division rounded down, for b > 0 and |a| < 2^53. A division
// in doubles lands within one of the answer and is put right exactly: the
// integer divide costs several times more, and every edge needs two.
int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = static_cast<int64_t>(static_cast<double>(a) / static_cast<double>(b));
  if (q * b > a) --q;
  else if ((q + 1) * b <= a) ++q;
  return q;
}
int64_t ceilDiv(int64_t a, int64_t b) { return -floorDiv(-a, b); }

// To the nearest sixteenth, halves away from zero (inline, unlike lround).
int64_t toFixed(float v) {
  float s = v * static_cast<float>(kSub);
  return static_cast<int64_t>(s + std::copysign(0.5f, s));
}

struct Fixed {
  int64_t x, y;
};

// Where an edge crosses each pixel row, kept exactly: `col` is the first
// column whose centre lies on or right of the edge. Stepping a row adds a
// whole and a remainder, so no row needs a division.
struct Edge {
  int64_t col = 0, rem = 0;  // rem = col * den - num, in [0, den)
  int64_t den = 1, stepCol = 0, stepRem = 0;

  // The edge from `p` to `q` (p above q), at the row `row`. Both triangles
  // that share an edge find the same columns: the sums depend only on the
  // two corners, ordered the same way.
  void start(Fixed p, Fixed q, int64_t row) {
    const int64_t dy = q.y - p.y, dx = q.x - p.x;
    den = kSub * dy;
    const int64_t centre = kSub * row + kSub / 2;
    const int64_t num = (p.x - kSub / 2) * dy + (centre - p.y) * dx;
    col = ceilDiv(num, den);
    rem = col * den - num;
    const int64_t step = kSub * dx;
    stepCol = floorDiv(step, den);
    stepRem = step - stepCol * den;
  }
  // Without a branch: whether the remainder wraps is as good as random
  // from row to row, and a missed guess costs more than the row's pixels.
  void next() {
    rem -= stepRem;
    const int64_t wrapped = rem >> 63;  // all ones when it went below zero
    col += stepCol - wrapped;
    rem += den & wrapped;
  }
};

// The first row whose centre lies on or below `y` (a corner height, fixed);
// the shift rounds down for heights above the picture too.
int64_t firstRowAtOrBelow(int64_t y) { return -((kSub / 2 - y) >> 4); }
static_assert(kSub == 16, "firstRowAtOrBelow divides by shifting");

// Sets `n` pixels (n >= 1) from `p` to `v`. Most spans of the solids are a
// few pixels long, so the length decides as little as it can: up to three
// pixels are three stores that overlap as needed, longer spans go four
// pixels to a store, the last four overlapping the ones before.
inline void setRow(uint32_t* p, int64_t n, uint32_t v) {
  if (n < 4) {
    p[0] = v;
    p[n >> 1] = v;
    p[n - 1] = v;
    return;
  }
  struct Four {
    uint32_t v[4];
  };
  const Four four{{v, v, v, v}};
  uint32_t* const last = p + n - 4;
  for (; p < last; p += 4) std::memcpy(p, &four, sizeof four);
  std::memcpy(last, &four, sizeof four);
}

}  // namespace

TriangleFill::TriangleFill(uint32_t* pixels, int pitch, int x0, int y0, int x1, int y1, PixelLayout layout)
    : pixels_(pixels), pitch_(pitch), x0_(x0), y0_(y0), x1_(x1), y1_(y1), layout_(layout) {}

void TriangleFill::fill(Vec2 a, Vec2 b, Vec2 c, Color color) {
  const Vec2 corners[3] = {a, b, c};
  fillConvex(corners, 3, color);
}

void TriangleFill::fillConvex(const Vec2* corners, int count, Color color) {
  const uint32_t alpha = PixelLayout::to8(color.a);
  if (alpha == 0 || !pixels_ || x1_ <= x0_ || y1_ <= y0_ || count < 3 || count > kMaxCorners) return;
  for (int i = 0; i < count; ++i)
    if (!(std::fabs(corners[i].x) < kFarthest) || !(std::fabs(corners[i].y) < kFarthest)) return;  // also NaN
  if (alpha == 255) spans<false>(corners, count, nullptr, 0, layout_.pack(color), alpha);
  else spans<true>(corners, count, nullptr, 0, layout_.pack(color), alpha);
}

namespace {

// One side of the outline, walked from the top corner down: `step` is +1 or
// -1 through the corners. Level edges, and any that would run upwards (two
// corners held to the same sixteenth in the wrong order), have no rows and
// are passed over.
struct Side {
  const Fixed* v;
  int n, at, step;
  int64_t until = 0;  // the first row past the current edge
  Edge edge;

  void startAt(int64_t row) {
    for (int walked = 0; walked < n; ++walked) {
      int next = at + step;
      next = next < 0 ? n - 1 : (next == n ? 0 : next);
      const int64_t last = firstRowAtOrBelow(v[next].y);
      if (last > row) {
        edge.start(v[at], v[next], row);
        until = last;
        at = next;
        return;
      }
      at = next;
    }
    until = row + 1;  // no edge left: the polygon ends here anyway
  }
};

// A convex outline's rows, top to bottom: the columns [from, to) of each.
struct Outline {
  Fixed v[TriangleFill::kMaxCorners];
  int64_t top = 0, end = 0;  // rows [top, end), within the clip
  Side left{}, right{};

  // False when it covers no row of [y0, y1).
  bool start(const Vec2* corners, int n, int64_t y0, int64_t y1) {
    // The top corner is the highest, the leftmost of those at one height:
    // the least of height and column in one key (both are under 2^25 in
    // size, corners being refused beyond 2^20 pixels), kept without a branch.
    int topAt = 0;
    int64_t twiceArea = 0, lowest = INT64_MIN, topKey = INT64_MAX;
    for (int i = 0; i < n; ++i) {
      v[i] = {toFixed(corners[i].x), toFixed(corners[i].y)};
      const int64_t key = v[i].y * (int64_t{1} << 27) + v[i].x;
      topAt = key < topKey ? i : topAt;
      topKey = std::min(topKey, key);
      lowest = std::max(lowest, v[i].y);
    }
    for (int i = 0; i < n; ++i) {
      const Fixed& p = v[i];
      const Fixed& q = v[i + 1 == n ? 0 : i + 1];
      twiceArea += p.x * q.y - q.x * p.y;
    }
    if (twiceArea == 0) return false;
    top = std::max<int64_t>(firstRowAtOrBelow(v[topAt].y), y0);
    end = std::min<int64_t>(firstRowAtOrBelow(lowest), y1);
    if (top >= end) return false;
    // Going forwards through the corners from the top runs down the right
    // side when the outline turns that way (a positive area, y down).
    right = {v, n, topAt, twiceArea > 0 ? 1 : -1, 0, {}};
    left = {v, n, topAt, twiceArea > 0 ? -1 : 1, 0, {}};
    right.startAt(top);
    left.startAt(top);
    return true;
  }
  // The span of row `y` (rows taken in order, from `top`); then on to the next.
  void row(int64_t y, int64_t& from, int64_t& to) {
    if (y >= left.until) left.startAt(y);
    if (y >= right.until) right.startAt(y);
    from = left.edge.col;
    to = right.edge.col;
    left.edge.next();
    right.edge.next();
  }
};

}  // namespace

void TriangleFill::fillRing(const Vec2* outer, int count, const Vec2* hole, int holeCount, Color color) {
  const uint32_t alpha = PixelLayout::to8(color.a);
  if (holeCount < 3 || holeCount > kMaxCorners) return fillConvex(outer, count, color);
  if (alpha == 0 || !pixels_ || x1_ <= x0_ || y1_ <= y0_ || count < 3 || count > kMaxCorners) return;
  for (int i = 0; i < count; ++i)
    if (!(std::fabs(outer[i].x) < kFarthest) || !(std::fabs(outer[i].y) < kFarthest)) return;
  for (int i = 0; i < holeCount; ++i)
    if (!(std::fabs(hole[i].x) < kFarthest) || !(std::fabs(hole[i].y) < kFarthest))
      return fillConvex(outer, count, color);
  if (alpha == 255) spans<false>(outer, count, hole, holeCount, layout_.pack(color), alpha);
  else spans<true>(outer, count, hole, holeCount, layout_.pack(color), alpha);
}

template <bool Blend>
void TriangleFill::spans(const Vec2* corners, int n, const Vec2* hole, int holeCount, uint32_t packed, uint32_t alpha) {
  Outline outline, inner;
  if (!outline.start(corners, n, y0_, y1_)) return;
  const bool holed = hole && inner.start(hole, holeCount, outline.top, outline.end);

  // The blend of one channel as SDL's blending does it: source over destination.
  const uint32_t inv = 255 - alpha;
  const PixelLayout& lay = layout_;
  auto blend = [&](uint32_t dst) {
    auto ch = [&](int shift) {
      uint32_t s = (packed >> shift) & 0xff, d = (dst >> shift) & 0xff;
      return ((s * alpha + d * inv + 127) / 255) << shift;
    };
    uint32_t out = ch(lay.rShift) | ch(lay.gShift) | ch(lay.bShift);
    if (lay.hasAlpha) out |= (alpha + (((dst >> lay.aShift) & 0xff) * inv + 127) / 255) << lay.aShift;
    return out;
  };
  uint32_t* line = pixels_ + outline.top * pitch_;
  auto span = [&](int64_t from, int64_t to) {
    from = std::max<int64_t>(from, x0_);
    to = std::min<int64_t>(to, x1_);
    if (from >= to) return;
    if constexpr (Blend) {
      for (int64_t x = from; x < to; ++x) line[x] = blend(line[x]);
    } else {
      setRow(line + from, to - from, packed);
    }
  };
  if (!holed) {
    // Runs of rows between corners, each side's edge held in locals (the
    // compiler keeps them in registers, not in the outline on the stack).
    for (int64_t y = outline.top; y < outline.end;) {
      if (y >= outline.left.until) outline.left.startAt(y);
      if (y >= outline.right.until) outline.right.startAt(y);
      const int64_t stop = std::min({outline.left.until, outline.right.until, outline.end});
      Edge left = outline.left.edge, right = outline.right.edge;
      for (; y < stop; ++y, line += pitch_) {
        span(left.col, right.col);
        left.next();
        right.next();
      }
      outline.left.edge = left;
      outline.right.edge = right;
    }
    return;
  }
  for (int64_t y = outline.top; y < outline.end; ++y, line += pitch_) {
    int64_t from, to;
    outline.row(y, from, to);
    if (holed && y >= inner.top && y < inner.end) {
      int64_t holeFrom, holeTo;
      inner.row(y, holeFrom, holeTo);
      if (holeFrom < holeTo) {
        span(from, std::min(to, holeFrom));
        span(std::max(from, holeTo), to);
        continue;
      }
    }
    span(from, to);
  }
}

}  // namespace engine
