/*
 * Records a frame's drawing as commands with a hash and a bounding box each, then plays them into
 * an SDL renderer: in full, with like shapes merged, or inside one changed area only. Recording
 * methods append through add and mix their arguments into the newest command's hash. After
 * recording, finish finds the last call that hides everything before it, computes the frame's
 * signature and has settle build the list that changedAreas compares and replayIn walks. Vertices,
 * indices and rectangles lie in shared arrays that commands address by start and count.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace engine {

namespace {

constexpr uint64_t kOffset = 1469598103934665603ull;
constexpr uint64_t kPrime = 1099511628211ull;

// Red goes into the lowest byte and alpha into the highest, so {255, 0, 0, 128} gives 0x800000ff;
// replayOne and followTexture take the bytes apart in the same order.
uint32_t packColor(SDL_Color c) {
  return static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b) << 16 |
         static_cast<uint32_t>(c.a) << 24;
}

// Clips and integer fills are stored as floats made from whole numbers, so the casts give them
// back exactly up to 2^24, beyond which a float skips integers.
SDL_Rect whole(const SDL_FRect& r) {
  return {static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h)};
}

}  // namespace

void DrawList::clear() {
  first_ = 0;
  drawn_.clear();
  drawnIndex_.clear();
  // With no size set, changedAreas answers false for this list until finish has run again.
  width_ = height_ = 0;
  writesPixels_ = false;
  commands_.clear();
  reach_.clear();
  rects_.clear();
  vertices_.clear();
  indices_.clear();
  hash_ = kOffset;
  drawCalls_ = 0;
}

namespace {

uint64_t mixed(uint64_t h, uint64_t v) {
  // FNV-1a folded a word at a time, with a shift so high bits reach low ones.
  h ^= v;
  h *= kPrime;
  return h ^ (h >> 29);
}

}  // namespace

// Works on the newest command, so add must have been called first.
void DrawList::mix(uint64_t v) { commands_.back().hash = mixed(commands_.back().hash, v); }

// Hashes the bit pattern, not the value: 0 and -0 count as different, which costs at most a
// needless redraw.
void DrawList::mixFloat(float f) {
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  mix(bits);
}

void DrawList::mixRect(const SDL_FRect& r) {
  mixFloat(r.x);
  mixFloat(r.y);
  mixFloat(r.w);
  mixFloat(r.h);
}

// Each command gets its entry in reach_ here, so one index serves both; the empty box stands until
// reach replaces it. The returned reference holds only until the next add, which may move the
// commands.
DrawList::Command& DrawList::add(Op op, uint64_t serial) {
  commands_.push_back(Command{op});
  reach_.push_back(SDL_FRect{0, 0, 0, 0});
  mix(static_cast<uint64_t>(op) + 1);
  if (serial) mix(serial);
  return commands_.back();
}

// Commands that answer false only set state. They are replayed even when they come before first_,
// because later calls depend on what they set.
bool DrawList::draws(Op op) {
  switch (op) {
    case Op::Clear:
    case Op::FillRect:
    case Op::FillRectF:
    case Op::FillRects:
    case Op::Geometry:
    case Op::Copy:
    case Op::Pixels: return true;
    default: return false;
  }
}

// Tells whether a call overwrites every pixel of the target, hiding all that was drawn earlier.
// Doubtful cases must answer false: a wrong false only costs drawing time, while a wrong true
// would drop calls that show.
bool DrawList::coversAll(const Command& c, size_t index, const SDL_FRect& clip, SDL_BlendMode drawBlend,
                         SDL_BlendMode textureBlend, float width, float height) const {
  if (c.op == Op::Clear) return true;  // clears ignore the clip
  const auto holds = [&](const SDL_FRect& r) {
    return r.x <= 0 && r.y <= 0 && r.x + r.w >= width && r.y + r.h >= height;
  };
  // A clip smaller than the target leaves pixels outside it untouched, however large the call's
  // own box is.
  if (!holds(clip)) return false;
  switch (c.op) {
    case Op::FillRect:
    case Op::FillRectF: return drawBlend == SDL_BLENDMODE_NONE && holds(c.box);
    case Op::Copy: return textureBlend == SDL_BLENDMODE_NONE && holds(reach_[index]);
    case Op::Geometry: {
      // An upright rectangle in two triangles, corners in turn.
      if (c.texture || drawBlend != SDL_BLENDMODE_NONE || c.count != 4 || c.indexCount != 6) return false;
      const SDL_Vertex* v = vertices_.data() + c.first;
      const int* i = indices_.data() + c.firstIndex;
      const int want[6] = {0, 1, 2, 0, 2, 3};
      for (int k = 0; k < 6; ++k)
        if (i[k] != want[k]) return false;
      // The first test takes corners such as (0,0) (w,0) (w,h) (0,h), the second (0,0) (0,h) (w,h)
      // (w,0). The comparisons are exact, so a slightly turned rectangle fails both.
      const bool turnsAtV1 = v[0].position.y == v[1].position.y && v[1].position.x == v[2].position.x &&
                             v[2].position.y == v[3].position.y && v[3].position.x == v[0].position.x;
      const bool turnsAtV0 = v[0].position.x == v[1].position.x && v[1].position.y == v[2].position.y &&
                             v[2].position.x == v[3].position.x && v[3].position.y == v[0].position.y;
      return (turnsAtV1 || turnsAtV0) && holds(reach_[index]);
    }
    default: return false;
  }
}

void DrawList::finish(int width, int height) {
  // What is drawn before the last call that writes every pixel without
  // blending can never show: it is neither drawn nor part of the signature.
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const SDL_FRect whole{0, 0, w, h};
  SDL_FRect clip = whole;
  SDL_BlendMode drawBlend = SDL_BLENDMODE_BLEND;
  std::unordered_map<SDL_Texture*, SDL_BlendMode> textureBlend;
  first_ = 0;
  // State commands are followed along the way, so each drawing call is judged by the clip and
  // blend modes in force when it is made; the last covering call wins.
  for (size_t i = 0; i < commands_.size(); ++i) {
    const Command& c = commands_[i];
    switch (c.op) {
      case Op::DrawBlend: drawBlend = static_cast<SDL_BlendMode>(c.value); break;
      case Op::TextureBlend: textureBlend[c.texture] = static_cast<SDL_BlendMode>(c.value); break;
      case Op::Clip: clip = c.box; break;
      case Op::NoClip: clip = whole; break;
      default: break;
    }
    if (!draws(c.op)) continue;
    auto tb = c.texture ? textureBlend.find(c.texture) : textureBlend.end();
    // A texture whose mode this list has not set counts as blending, the cautious choice: its copy
    // is then never taken as covering.
    const SDL_BlendMode texBlend = tb == textureBlend.end() ? SDL_BLENDMODE_BLEND : tb->second;
    if (coversAll(c, i, clip, drawBlend, texBlend, w, h)) first_ = i;
  }
  // Width fills the upper half of the word and height the lower, so 1280x720 and 720x1280 start
  // from different values.
  hash_ = mixed(kOffset, static_cast<uint64_t>(static_cast<uint32_t>(width)) << 32 | static_cast<uint32_t>(height));
  drawCalls_ = 0;
  for (size_t i = 0; i < commands_.size(); ++i) {
    // For Clear, FillRect, DrawColor, Clear, first_ is 3: the first two are left out, while the
    // colour and the last clear are hashed, and one draw call is counted.
    if (i < first_ && draws(commands_[i].op)) continue;
    hash_ = mixed(hash_, commands_[i].hash);
    drawCalls_ += draws(commands_[i].op) ? 1 : 0;
  }
  width_ = width;
  height_ = height;
  // Needs first_, width_ and height_ as set above.
  settle();
}

namespace {

bool none(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

// Rectangles that do not overlap give a width or height of 0, which none recognises.
SDL_Rect meet(const SDL_Rect& a, const SDL_Rect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// An empty rectangle would still stretch the common box to its corner, so mergeAreas drops empty
// ones before joining.
SDL_Rect join(const SDL_Rect& a, const SDL_Rect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

int64_t area(const SDL_Rect& r) { return static_cast<int64_t>(r.w) * r.h; }

// The whole pixels a call with this bounding box can touch, with a pixel
// to spare on every side: the software renderer truncates float corners
// and sizes separately, so a copy may land a pixel off its box.
SDL_Rect pixelsOf(const SDL_FRect& box) {
  if (box.w <= 0 || box.h <= 0) return {0, 0, 0, 0};
  const float lo = -1e8f, hi = 1e8f;  // keeps far-off boxes inside int
  // A box from x 10.4 with width 5.2 ends at 15.6: x0 is 10 - 1 = 9 and x1 is 16 + 1 = 17, so 8
  // columns are taken.
  const int x0 = static_cast<int>(std::floor(std::clamp(box.x, lo, hi))) - 1;
  const int y0 = static_cast<int>(std::floor(std::clamp(box.y, lo, hi))) - 1;
  const int x1 = static_cast<int>(std::ceil(std::clamp(box.x + box.w, lo, hi))) + 1;
  const int y1 = static_cast<int>(std::ceil(std::clamp(box.y + box.h, lo, hi))) + 1;
  return {x0, y0, x1 - x0, y1 - y0};
}

// Few rectangles holding every one of `raw`: those near each other become
// their common box, then the pairs whose box adds least are joined until
// no more than `most` are left.
void mergeAreas(std::vector<SDL_Rect>& raw, size_t most) {
  constexpr int kNear = 16;  // a gap this small costs less to fill than a rectangle more
  raw.erase(std::remove_if(raw.begin(), raw.end(), [](const SDL_Rect& r) { return none(r); }), raw.end());
  bool joined = true;
  // A joined box may now lie near one that was passed over earlier, so passes repeat until one
  // joins nothing.
  while (joined) {
    joined = false;
    for (size_t i = 0; i < raw.size(); ++i) {
      for (size_t j = i + 1; j < raw.size();) {
        const SDL_Rect& a = raw[i];
        // Growing one side by kNear makes a gap of up to 15 pixels count as an overlap; at 16 the
        // two only touch, and meet is empty.
        const SDL_Rect grown{a.x - kNear, a.y - kNear, a.w + 2 * kNear, a.h + 2 * kNear};
        if (!none(meet(grown, raw[j]))) {
          raw[i] = join(raw[i], raw[j]);
          // The order of the areas does not matter, so the last one fills the hole, and j stays
          // put to test it next.
          raw[j] = raw.back();
          raw.pop_back();
          joined = true;
        } else {
          ++j;
        }
      }
    }
  }
  while (raw.size() > most) {
    size_t bi = 0, bj = 1;
    int64_t best = INT64_MAX;
    for (size_t i = 0; i < raw.size(); ++i)
      for (size_t j = i + 1; j < raw.size(); ++j) {
        // The pixels the common box adds beyond the two. For 10x10 squares at x 0 and x 100 that
        // is 1100 - 200 = 900; overlapping ones can give a negative number.
        const int64_t added = area(join(raw[i], raw[j])) - area(raw[i]) - area(raw[j]);
        if (added < best) best = added, bi = i, bj = j;
      }
    raw[bi] = join(raw[bi], raw[bj]);
    raw[bj] = raw.back();
    raw.pop_back();
  }
}

}  // namespace

// Walks the commands without drawing and gives each visible drawing call a key, made of its own
// hash and the state it depends on, and the pixels it can reach. drawn_ and drawnIndex_ grow
// together, and the indices rise, which replayIn relies on.
void DrawList::settle() {
  drawn_.clear();
  drawnIndex_.clear();
  writesPixels_ = false;
  const SDL_Rect target{0, 0, width_, height_};
  SDL_Rect clip = target;
  uint32_t drawColor = 0, drawBlend = SDL_BLENDMODE_BLEND;
  std::unordered_map<SDL_Texture*, TextureState> textures;
  for (size_t i = 0; i < commands_.size(); ++i) {
    const Command& c = commands_[i];
    switch (c.op) {
      case Op::DrawColor: drawColor = c.value; continue;
      case Op::DrawBlend: drawBlend = c.value; continue;
      case Op::Clip: clip = meet(whole(c.box), target); continue;
      case Op::NoClip: clip = target; continue;
      case Op::TextureColor:
      case Op::TextureAlpha:
      case Op::TextureBlend: followTexture(c, textures[c.texture]); continue;
      default: break;
    }
    // The test comes after the state commands, so those ahead of first_ still count for the calls
    // that show.
    if (i < first_) continue;
    // Only what the call's pixels depend on: a colour left set by a fill
    // must not make every later copy look changed.
    uint64_t key = c.hash;
    SDL_Rect reachIn = c.op == Op::Clear ? target : meet(pixelsOf(reach_[i]), clip);
    switch (c.op) {
      case Op::Clear: key = mixed(key, drawColor); break;
      case Op::FillRect:
      case Op::FillRectF:
      case Op::FillRects: key = mixed(mixed(key, drawColor), drawBlend); break;
      case Op::Geometry:
      case Op::Copy:
        if (c.texture) {
          const TextureState& t = textures[c.texture];
          // The known bits go in as well, so a texture whose tint was never set in this frame
          // differs from one set to the same value the state starts with.
          key = mixed(mixed(mixed(key, t.tint), t.blend), t.known);
        } else {
          key = mixed(key, drawBlend);
        }
        break;
      case Op::Pixels: writesPixels_ = true; break;
      default: break;
    }
    if (none(reachIn)) continue;
    // copy leaves count at 0 only for an exact, unflipped copy; the others are marked as ones that
    // must be redrawn whole.
    drawn_.push_back(Drawn{key, reachIn, c.op == Op::Copy && c.count != 0});
    drawnIndex_.push_back(static_cast<uint32_t>(i));
  }
}

// Collects the places where this frame may differ from the one shown; both lists must be finished.
// False means the whole target has to be drawn and leaves areas empty; true with no areas means
// nothing changed.
bool DrawList::changedAreas(const DrawList& shown, std::vector<SDL_Rect>& areas) const {
  areas.clear();
  if (width_ <= 0 || height_ <= 0 || shown.width_ != width_ || shown.height_ != height_) return false;
  // A pixel job writes its whole reach whatever the clip.
  if (writesPixels_ || shown.writesPixels_) return false;
  const std::vector<Drawn>& a = shown.drawn_;
  const std::vector<Drawn>& b = drawn_;
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  // The equal calls at the end are cut off too; the comparisons with head keep a call from being
  // counted in both the front and the back part.
  size_t endA = a.size(), endB = b.size();
  while (endA > head && endB > head && a[endA - 1] == b[endB - 1]) --endA, --endB;
  // A pixel can only differ where a call reaches it that is not matched,
  // in the same order, by an equal call of the other frame: match greedily
  // by looking a little ahead on both sides, and take the places of the rest.
  constexpr size_t kLookAhead = 48;
  // Gives the distance from `from` to the first call equal to d, or SIZE_MAX when none lies within
  // the look-ahead. The limit keeps long, very different frames from comparing every call with
  // every other.
  const auto ahead = [&](const std::vector<Drawn>& in, size_t from, size_t end, const Drawn& d) {
    const size_t last = std::min(end, from + kLookAhead);
    for (size_t k = from; k < last; ++k)
      if (in[k] == d) return k - from;
    return SIZE_MAX;
  };
  size_t i = head, j = head;
  // If P Q remain of the old frame and X P Y of the new one, X is taken as added, P matches, and Q
  // and Y go in as one call replaced by another: three areas in all.
  while (i < endA && j < endB) {
    if (a[i] == b[j]) {
      ++i, ++j;
      continue;
    }
    const size_t newOnes = ahead(b, j + 1, endB, a[i]);  // calls only the new frame makes, then a[i]
    const size_t oldOnes = ahead(a, i + 1, endA, b[j]);  // calls only the old frame made, then b[j]
    if (newOnes == SIZE_MAX && oldOnes == SIZE_MAX) {
      areas.push_back(a[i++].area);
      areas.push_back(b[j++].area);
    } else if (oldOnes == SIZE_MAX || (newOnes != SIZE_MAX && newOnes <= oldOnes)) {
      // The search began one past j, so 0 means that b[j] alone is extra; hence the <=. The
      // matching pair itself is left for the next turn.
      for (size_t k = 0; k <= newOnes; ++k) areas.push_back(b[j++].area);
    } else {
      for (size_t k = 0; k <= oldOnes; ++k) areas.push_back(a[i++].area);
    }
  }
  while (i < endA) areas.push_back(a[i++].area);
  while (j < endB) areas.push_back(b[j++].area);
  mergeAreas(areas, kMaxAreas);
  // A stretched copy cut by an area would be sampled unlike the part of it
  // left on the target: each one an area reaches is drawn whole.
  for (bool grown = true; grown;) {
    grown = false;
    for (const Drawn& d : b) {
      if (!d.whole) continue;
      for (const SDL_Rect& r : areas) {
        const SDL_Rect cut = meet(r, d.area);
        // The area holds part of the copy but not all of it.
        if (!none(cut) && (cut.w != d.area.w || cut.h != d.area.h)) {
          areas.push_back(d.area);
          grown = true;
          // The push_back may have moved the areas, so r and the loop's iterators are no longer
          // valid; the loop has to end here.
          break;
        }
      }
    }
    // Larger areas may cut into copies they did not reach before, so the outer loop checks them
    // all again.
    if (grown) mergeAreas(areas, kMaxAreas);
  }
  int64_t changed = 0;
  for (const SDL_Rect& r : areas) changed += area(r);
  // Past this share, many small copies cost more than one of the whole.
  if (changed * 10 > static_cast<int64_t>(width_) * height_ * 6) {
    areas.clear();
    return false;
  }
  return true;
}

// Repeats the finished frame inside one area and returns how many calls that took. State is
// followed in full, calls that miss the area are skipped, and pixels outside it keep what they
// had.
size_t DrawList::replayIn(SDL_Renderer* target, const SDL_Rect& area) const {
  const SDL_Rect whole0{0, 0, width_, height_};
  // sceneClip is the clip the frame asked for; clip is that one cut to the area, and the only one
  // drawing calls may use.
  SDL_Rect sceneClip = whole0;
  SDL_Rect clip = meet(sceneClip, area);
  uint32_t drawBlend = SDL_BLENDMODE_BLEND;
  SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_BLEND);
  const auto applyClip = [&] {
    clip = meet(sceneClip, area);
    if (!none(clip)) SDL_RenderSetClipRect(target, &clip);
  };
  applyClip();
  size_t calls = 0, next = 0;
  for (size_t i = 0; i < commands_.size(); ++i) {
    const Command& c = commands_[i];
    if (draws(c.op)) {
      if (next >= drawnIndex_.size() || drawnIndex_[next] != i) continue;  // hidden, or reaching no pixel
      // next moves on even if the call is then skipped, which keeps it in step with i.
      const SDL_Rect& reachIn = drawn_[next++].area;
      // applyClip does not hand an empty clip to the renderer, which then still holds an older
      // one; this test keeps calls from being drawn through it.
      if (none(clip) || none(meet(reachIn, clip))) continue;
      ++calls;
      if (c.op == Op::Clear) {
        // A clear ignores the clip: here it fills the area alone.
        SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_NONE);
        SDL_RenderSetClipRect(target, &area);
        SDL_RenderFillRect(target, &area);
        // The frame's own blend mode and clip are put back, as the calls that follow count on
        // them.
        SDL_SetRenderDrawBlendMode(target, static_cast<SDL_BlendMode>(drawBlend));
        applyClip();
        continue;
      }
      replayOne(target, c);
      continue;
    }
    switch (c.op) {
      case Op::DrawBlend:
        drawBlend = c.value;
        replayOne(target, c);
        break;
      case Op::Clip:
        // Clips do not go through replayOne: it would set them uncut, and later calls would draw
        // outside the area.
        sceneClip = whole(c.box);
        applyClip();
        break;
      case Op::NoClip:
        sceneClip = whole0;
        applyClip();
        break;
      default: replayOne(target, c); break;
    }
  }
  SDL_RenderSetClipRect(target, nullptr);
  return calls;
}

void DrawList::reach(const SDL_FRect& box) { reach_.back() = box; }

// Adds up the pixels that blended and opaque calls touch, taking each bounding box cut to the clip
// and the target. Overlapping calls are each counted, so the sums can exceed the target's size.
// Calls hidden behind first_ are left out once finish has found it.
DrawList::Coverage DrawList::coverage(int width, int height) const {
  Coverage out;
  SDL_BlendMode drawBlend = SDL_BLENDMODE_BLEND;
  std::unordered_map<SDL_Texture*, SDL_BlendMode> textureBlend;
  SDL_FRect clip{0, 0, static_cast<float>(width), static_cast<float>(height)};
  for (size_t i = 0; i < commands_.size(); ++i) {
    const Command& c = commands_[i];
    if (i < first_ && draws(c.op)) continue;
    switch (c.op) {
      case Op::DrawBlend: drawBlend = static_cast<SDL_BlendMode>(c.value); continue;
      case Op::TextureBlend: textureBlend[c.texture] = static_cast<SDL_BlendMode>(c.value); continue;
      case Op::Clip: clip = c.box; continue;
      case Op::NoClip: clip = SDL_FRect{0, 0, static_cast<float>(width), static_cast<float>(height)}; continue;
      default: break;
    }
    SDL_FRect box =
        c.op == Op::Clear ? SDL_FRect{0, 0, static_cast<float>(width), static_cast<float>(height)} : reach_[i];
    if (box.w <= 0 || box.h <= 0) continue;
    const float x0 = std::max({box.x, clip.x, 0.0f}), y0 = std::max({box.y, clip.y, 0.0f});
    const float x1 = std::min({box.x + box.w, clip.x + clip.w, static_cast<float>(width)});
    const float y1 = std::min({box.y + box.h, clip.y + clip.h, static_cast<float>(height)});
    if (x1 <= x0 || y1 <= y0) continue;
    const double area = static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0);
    bool blended = drawBlend != SDL_BLENDMODE_NONE;
    // Textured calls blend by their texture's mode and plain ones by the renderer's draw mode, the
    // same split settle uses for its keys.
    if (c.texture) {
      auto it = textureBlend.find(c.texture);
      blended = it == textureBlend.end() || it->second != SDL_BLENDMODE_NONE;
    }
    if (c.op == Op::Clear) blended = false;
    (blended ? out.blended : out.opaque) += area;
  }
  return out;
}

void DrawList::drawColor(SDL_Color c) {
  Command& cmd = add(Op::DrawColor);
  cmd.value = packColor(c);
  mix(cmd.value);
}

void DrawList::drawBlend(SDL_BlendMode mode) {
  Command& cmd = add(Op::DrawBlend);
  cmd.value = static_cast<uint32_t>(mode);
  mix(cmd.value);
}

void DrawList::clearTarget() { add(Op::Clear); }

void DrawList::clip(const SDL_Rect* rect) {
  if (!rect) {
    add(Op::NoClip);
    return;
  }
  Command& cmd = add(Op::Clip);
  cmd.box = SDL_FRect{static_cast<float>(rect->x), static_cast<float>(rect->y), static_cast<float>(rect->w),
                      static_cast<float>(rect->h)};
  mixRect(cmd.box);
}

void DrawList::fillRect(const SDL_Rect& r) {
  Command& cmd = add(Op::FillRect);
  cmd.box =
      SDL_FRect{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w), static_cast<float>(r.h)};
  mixRect(cmd.box);
  reach(cmd.box);
}

void DrawList::fillRectF(const SDL_FRect& r) {
  Command& cmd = add(Op::FillRectF);
  cmd.box = r;
  mixRect(r);
  reach(r);
}

// The rectangles are copied into the shared array. The reach is their common box, so gaps between
// them count as touched as well.
void DrawList::fillRects(const SDL_Rect* rects, int count) {
  if (count <= 0) return;
  Command& cmd = add(Op::FillRects);
  cmd.first = static_cast<uint32_t>(rects_.size());
  cmd.count = static_cast<uint32_t>(count);
  int x0 = rects[0].x, y0 = rects[0].y, x1 = x0, y1 = y0;
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = rects[i];
    x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.x + r.w), y1 = std::max(y1, r.y + r.h);
    rects_.push_back(r);
    // Two coordinates share one word. Without the inner cast to 32 bits a y of -1 would set all
    // the upper bits and wipe out x.
    mix(static_cast<uint64_t>(static_cast<uint32_t>(r.x)) << 32 | static_cast<uint32_t>(r.y));
    mix(static_cast<uint64_t>(static_cast<uint32_t>(r.w)) << 32 | static_cast<uint32_t>(r.h));
  }
  reach(SDL_FRect{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                  static_cast<float>(y1 - y0)});
}

// Copies the vertices and indices, so the caller's arrays are free again on return. Indices stay
// relative to the shape's own first vertex, which is why replayMerged has to shift them.
void DrawList::geometry(SDL_Texture* tex, uint64_t serial, const SDL_Vertex* vertices, int vertexCount,
                        const int* indices, int indexCount) {
  if (vertexCount <= 0 || indexCount <= 0) return;
  Command& cmd = add(Op::Geometry, serial);
  cmd.texture = tex;
  cmd.first = static_cast<uint32_t>(vertices_.size());
  cmd.count = static_cast<uint32_t>(vertexCount);
  cmd.firstIndex = static_cast<uint32_t>(indices_.size());
  cmd.indexCount = static_cast<uint32_t>(indexCount);
  float x0 = vertices[0].position.x, y0 = vertices[0].position.y, x1 = x0, y1 = y0;
  for (int i = 0; i < vertexCount; ++i) {
    const SDL_Vertex& v = vertices[i];
    x0 = std::min(x0, v.position.x), y0 = std::min(y0, v.position.y);
    x1 = std::max(x1, v.position.x), y1 = std::max(y1, v.position.y);
    vertices_.push_back(v);
    mixFloat(v.position.x);
    mixFloat(v.position.y);
    mix(packColor(v.color));
    // Without a texture the coordinates have no effect, so they stay out of the hash and cannot
    // make equal shapes look changed.
    if (tex) {
      mixFloat(v.tex_coord.x);
      mixFloat(v.tex_coord.y);
    }
  }
  for (int i = 0; i < indexCount; ++i) {
    indices_.push_back(indices[i]);
    mix(static_cast<uint32_t>(indices[i]));
  }
  reach(SDL_FRect{x0, y0, x1 - x0, y1 - y0});
}

void DrawList::copy(SDL_Texture* tex, uint64_t serial, const SDL_FRect& dst, SDL_RendererFlip flip, bool exact) {
  Command& cmd = add(Op::Copy, serial);
  // A copy has no elements to count, so count serves as a flag here: 1 for a stretched or flipped
  // copy, which settle reads.
  cmd.count = exact && flip == SDL_FLIP_NONE ? 0 : 1;
  cmd.texture = tex;
  cmd.box = dst;
  cmd.value = static_cast<uint32_t>(flip);
  mixRect(dst);
  mix(cmd.value);
  SDL_FRect box = dst;
  // A negative size is turned round for the reach: x 100 with width -20 becomes x 80 with width
  // 20. Otherwise pixelsOf would take the box for empty and the copy would be skipped.
  if (box.w < 0) box.x += box.w, box.w = -box.w;
  if (box.h < 0) box.y += box.h, box.h = -box.h;
  reach(box);
}

void DrawList::textureColor(SDL_Texture* tex, uint64_t serial, Uint8 r, Uint8 g, Uint8 b) {
  Command& cmd = add(Op::TextureColor, serial);
  cmd.texture = tex;
  cmd.value = packColor(SDL_Color{r, g, b, 0});
  mix(cmd.value);
}

void DrawList::textureAlpha(SDL_Texture* tex, uint64_t serial, Uint8 a) {
  Command& cmd = add(Op::TextureAlpha, serial);
  cmd.texture = tex;
  cmd.value = a;
  mix(cmd.value);
}

void DrawList::textureBlend(SDL_Texture* tex, uint64_t serial, SDL_BlendMode mode) {
  Command& cmd = add(Op::TextureBlend, serial);
  cmd.texture = tex;
  cmd.value = static_cast<uint32_t>(mode);
  mix(cmd.value);
}

// The job is kept by pointer and run at replay, so it must live until then. Its pixels are known
// here only through `content`: the caller has to pass another value when they change, or the
// frame's signature stays the same.
void DrawList::pixels(const PixelJob* job, uint64_t content, const SDL_FRect& box) {
  Command& cmd = add(Op::Pixels);
  cmd.job = job;
  cmd.box = box;
  mix(content);
  mixRect(box);
  reach(box);
}

size_t DrawList::replay(SDL_Renderer* target, bool mergeRuns) const {
  if (mergeRuns) return replayMerged(target);
  size_t calls = 0;
  for (size_t i = 0; i < commands_.size(); ++i) {
    const Command& c = commands_[i];
    if (i < first_ && draws(c.op)) continue;
    replayOne(target, c);
    calls += draws(c.op) ? 1 : 0;
  }
  return calls;
}

// tint holds alpha in its top byte and the colour below, and each command replaces only its own
// part: colour 0x0000ff, then alpha 128, gives 0x800000ff. The bits 1, 2 and 4 in known note which
// of the three settings were made.
void DrawList::followTexture(const Command& c, TextureState& t) {
  switch (c.op) {
    case Op::TextureColor:
      t.tint = (t.tint & 0xff000000u) | (c.value & 0xffffffu);
      t.known |= 1;
      break;
    case Op::TextureAlpha:
      t.tint = (t.tint & 0xffffffu) | (c.value << 24);
      t.known |= 2;
      break;
    case Op::TextureBlend:
      t.blend = c.value;
      t.known |= 4;
      break;
    default: break;
  }
}

// Joins consecutive shapes of the same look into one geometry call. State commands reach the
// renderer at once, even while a batch is waiting, so flush sets the batch's own look for its draw
// where the state has moved on since.
size_t DrawList::replayMerged(SDL_Renderer* target) const {
  // What a shape's look depends on besides its vertices.
  struct Look {
    SDL_Texture* texture = nullptr;
    uint32_t blend = 0, tint = 0;
    bool clipped = false;
    SDL_Rect clip{};
    // The clip's box is compared only when clipping is on, as an old box may be left over when it
    // is off.
    bool operator==(const Look& o) const {
      return texture == o.texture && blend == o.blend && tint == o.tint && clipped == o.clipped &&
             (!clipped || (clip.x == o.clip.x && clip.y == o.clip.y && clip.w == o.clip.w && clip.h == o.clip.h));
    }
  };
  std::unordered_map<SDL_Texture*, TextureState> textures;
  // Start from a known state: blending on, no clip (as every frame leaves it).
  uint32_t drawBlend = SDL_BLENDMODE_BLEND;
  bool clipped = false;
  SDL_Rect clip{};
  SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_BLEND);
  SDL_RenderSetClipRect(target, nullptr);

  const auto lookNow = [&](SDL_Texture* tex, Look& out) {
    out = Look{tex, drawBlend, 0, clipped, clip};
    if (!tex) return true;
    auto it = textures.find(tex);
    // 7 means that colour, alpha and blend mode were all set in this list; with fewer, flush could
    // not set the look and put it back correctly.
    if (it == textures.end() || it->second.known != 7) return false;  // set before this frame: not merged
    out.blend = it->second.blend;
    out.tint = it->second.tint;
    return true;
  };
  const auto apply = [&](const Look& l) {
    if (l.texture) {
      SDL_SetTextureColorMod(l.texture, l.tint & 0xff, l.tint >> 8 & 0xff, l.tint >> 16 & 0xff);
      SDL_SetTextureAlphaMod(l.texture, static_cast<Uint8>(l.tint >> 24));
      SDL_SetTextureBlendMode(l.texture, static_cast<SDL_BlendMode>(l.blend));
    } else {
      SDL_SetRenderDrawBlendMode(target, static_cast<SDL_BlendMode>(l.blend));
    }
    SDL_RenderSetClipRect(target, l.clipped ? &l.clip : nullptr);
  };

  size_t calls = 0;
  Look batchLook;
  std::vector<SDL_Vertex> batchVertices;
  std::vector<int> batchIndices;
  const Command* single = nullptr;  // the batch's only shape, drawn from the list itself
  size_t shapes = 0;
  const auto flush = [&] {
    if (shapes == 0) return;
    Look now;
    // Known bits are never taken away, so a texture that could be merged when the batch began
    // still can be here.
    const bool same = lookNow(batchLook.texture, now) && now == batchLook;
    if (!same) apply(batchLook);
    if (single)
      SDL_RenderGeometry(target, single->texture, vertices_.data() + single->first, static_cast<int>(single->count),
                         indices_.data() + single->firstIndex, static_cast<int>(single->indexCount));
    else
      SDL_RenderGeometry(target, batchLook.texture, batchVertices.data(), static_cast<int>(batchVertices.size()),
                         batchIndices.data(), static_cast<int>(batchIndices.size()));
    // Goes back to the current state: the commands that set it have already been passed on and
    // will not be repeated.
    if (!same) apply(now);
    ++calls;
    shapes = 0;
    single = nullptr;
  };

  for (size_t i = 0; i < commands_.size(); ++i) {
    const Command& c = commands_[i];
    if (i < first_ && draws(c.op)) continue;
    switch (c.op) {
      case Op::DrawBlend: drawBlend = c.value; break;
      case Op::Clip:
      case Op::NoClip:
        clipped = c.op == Op::Clip;
        clip = whole(c.box);
        break;
      case Op::TextureColor:
      case Op::TextureAlpha:
      case Op::TextureBlend: followTexture(c, textures[c.texture]); break;
      default: break;
    }
    if (c.op != Op::Geometry) {
      // Another kind of drawing call must land on top of the shapes recorded before it, so they go
      // out first. State commands do not flush, so a setting changed and changed back does not
      // split a run.
      if (draws(c.op)) flush(), ++calls;
      replayOne(target, c);
      continue;
    }
    Look look;
    const bool mergeable = lookNow(c.texture, look);
    // A different look ends the batch, and so does a shape whose look is not fully known, which is
    // then drawn on its own.
    if (!(mergeable && shapes > 0 && look == batchLook)) {
      flush();
      if (!mergeable) {
        replayOne(target, c);
        ++calls;
        continue;
      }
      batchLook = look;
      // A lone shape is drawn straight from the list, so nothing is copied unless a second one
      // joins it.
      single = &c;
      shapes = 1;
      continue;
    }
    if (single) {
      // The second shape of a run has come: the first is copied now, and assign drops what an
      // earlier batch left.
      batchVertices.assign(vertices_.begin() + single->first, vertices_.begin() + single->first + single->count);
      batchIndices.assign(indices_.begin() + single->firstIndex,
                          indices_.begin() + single->firstIndex + single->indexCount);
      single = nullptr;
    }
    const int base = static_cast<int>(batchVertices.size());
    batchVertices.insert(batchVertices.end(), vertices_.begin() + c.first, vertices_.begin() + c.first + c.count);
    // After a first shape of 4 vertices base is 4, so indices 0 1 2 0 2 3 become 4 5 6 4 6 7.
    for (uint32_t k = 0; k < c.indexCount; ++k) batchIndices.push_back(base + indices_[c.firstIndex + k]);
    ++shapes;
  }
  // The last run has no later call to send it out.
  flush();
  return calls;
}

void DrawList::replayOne(SDL_Renderer* target, const Command& c) const {
  {
    switch (c.op) {
      case Op::DrawColor:
        SDL_SetRenderDrawColor(target, c.value & 0xff, c.value >> 8 & 0xff, c.value >> 16 & 0xff, c.value >> 24);
        break;
      case Op::DrawBlend: SDL_SetRenderDrawBlendMode(target, static_cast<SDL_BlendMode>(c.value)); break;
      case Op::Clear: SDL_RenderClear(target); break;
      case Op::Clip: {
        SDL_Rect r = whole(c.box);
        SDL_RenderSetClipRect(target, &r);
        break;
      }
      case Op::NoClip: SDL_RenderSetClipRect(target, nullptr); break;
      case Op::FillRect: {
        SDL_Rect r = whole(c.box);
        SDL_RenderFillRect(target, &r);
        break;
      }
      case Op::FillRectF: SDL_RenderFillRectF(target, &c.box); break;
      case Op::Pixels:
        // SDL queues its draw calls; those still waiting must reach the target before the job
        // writes its pixels, or they would land on top of them.
        SDL_RenderFlush(target);
        c.job->fillPixels();
        break;
      case Op::FillRects: SDL_RenderFillRects(target, rects_.data() + c.first, static_cast<int>(c.count)); break;
      case Op::Geometry:
        SDL_RenderGeometry(target, c.texture, vertices_.data() + c.first, static_cast<int>(c.count),
                           indices_.data() + c.firstIndex, static_cast<int>(c.indexCount));
        break;
      case Op::Copy:
        // The null source takes the whole texture; a flip is the only turn a copy can have.
        SDL_RenderCopyExF(target, c.texture, nullptr, &c.box, 0, nullptr, static_cast<SDL_RendererFlip>(c.value));
        break;
      case Op::TextureColor:
        SDL_SetTextureColorMod(c.texture, c.value & 0xff, c.value >> 8 & 0xff, c.value >> 16 & 0xff);
        break;
      case Op::TextureAlpha: SDL_SetTextureAlphaMod(c.texture, static_cast<Uint8>(c.value)); break;
      case Op::TextureBlend: SDL_SetTextureBlendMode(c.texture, static_cast<SDL_BlendMode>(c.value)); break;
    }
  }
}

}  // namespace engine
