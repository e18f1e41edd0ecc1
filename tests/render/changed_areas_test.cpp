// Where a frame differs from the one a target shows: the rectangles a
// change must give (old and new places of what changed, nothing that only
// follows it), the whole target when the frames cannot be matched, and a
// frame drawn only inside those rectangles over the old one coming out
// pixel for pixel like the new frame drawn whole.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <random>
#include <vector>

#include "engine/render/draw_list.h"

using namespace engine;

namespace {

// Most tests build a Scene twice, alter one, record both into draw lists and ask the newer list
// for changedAreas against the older one. The answer has two parts: the returned bool says whether
// a partial redraw is possible at all, and the rectangles say where. ReplayInAreas goes further
// and really draws, replaying the old frame and then the changed areas on one renderer, and the
// new frame whole on a second. In each recording, clear comes first and finish comes last.
constexpr int kW = 320, kH = 180;

// SDL_PointInRect counts the left and top edges as inside but not the right and bottom ones, so
// {10, 10, 30, 20} holds x 10 to 39 and y 10 to 29.
bool holds(const std::vector<SDL_Rect>& areas, int x, int y) {
  const SDL_Point p{x, y};
  for (const SDL_Rect& r : areas)
    if (SDL_PointInRect(&p, &r)) return true;
  return false;
}

// The box is tested pixel by pixel, so several rectangles may cover it between them; none has to
// hold it alone.
bool holdsBox(const std::vector<SDL_Rect>& areas, const SDL_Rect& box) {
  for (int y = box.y; y < box.y + box.h; ++y)
    for (int x = box.x; x < box.x + box.w; ++x)
      if (!holds(areas, x, y)) return false;
  return true;
}

// A frame as the painter records one: a clear, then fills, then a copy.
struct Scene {
  SDL_Color clearColour{20, 20, 20, 255};
  std::vector<std::pair<SDL_Rect, SDL_Color>> boxes{{{10, 10, 30, 20}, {255, 0, 0, 255}},
                                                    {{100, 60, 40, 40}, {0, 255, 0, 255}},
                                                    {{200, 120, 20, 20}, {0, 0, 255, 255}}};
  SDL_FRect copyAt{250, 20, 32, 32};
  Uint8 copyAlpha = 255;
  SDL_Texture* texture = reinterpret_cast<SDL_Texture*>(0x1000);  // only named, never drawn here
  // Goes along with the texture pointer in every texture call. Changing it from 7 to 8 while the
  // pointer stays the same stands for new pixels in the same texture.
  uint64_t serial = 7;
  int width = kW, height = kH;

  // Each box records the same group of four commands, so adding or removing a box adds or removes
  // a whole group and leaves the others unchanged.
  void record(DrawList& l) const {
    l.clear();
    l.drawColor(clearColour);
    l.clearTarget();
    for (const auto& [box, colour] : boxes) {
      l.drawBlend(SDL_BLENDMODE_NONE);
      l.drawColor(colour);
      l.fillRect(box);
      l.drawBlend(SDL_BLENDMODE_BLEND);
    }
    l.textureColor(texture, serial, 255, 255, 255);
    l.textureAlpha(texture, serial, copyAlpha);
    l.textureBlend(texture, serial, SDL_BLENDMODE_BLEND);
    l.copy(texture, serial, copyAt, SDL_FLIP_NONE, true);
    l.finish(width, height);
  }
};

}  // namespace

TEST(ChangedAreas, EachChangeGivesTheOldAndNewPlacesOfWhatChangedAlone) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
    std::vector<SDL_Rect> mustHold;  // every pixel of these
    // Probes inside things that did not change: {20, 20}, {120, 80} and {210, 130} lie in the
    // first, second and third box, {260, 30} in the copy.
    std::vector<SDL_Point> mustNotHold;
    std::function<void(Scene&)> setUp = [](Scene&) {};  // both frames, before the change
  };
  // In the last case the copy goes from x 250 to 250.4, so its right edge reaches 282.4 and
  // touches column 282. That is why 33 columns must be held, not 32.
  const std::vector<Case> cases = {
      {"nothing", [](Scene&) {}, {}, {{20, 20}, {120, 80}, {260, 30}}},
      {"a box moved",
       [](Scene& s) { s.boxes[1].first.x += 30; },
       {{100, 60, 40, 40}, {130, 60, 40, 40}},
       {{20, 20}, {210, 130}, {260, 30}}},
      {"a box recoloured",
       [](Scene& s) {
         s.boxes[0].second = {255, 255, 0, 255};
       },
       {{10, 10, 30, 20}},
       {{120, 80}, {210, 130}, {260, 30}}},
      {"a box added between two",
       [](Scene& s) {
         // Inserting at index 1 pushes the later two boxes one place down the list, yet their
         // probes must stay outside the areas. Comparing the lists place by place would fail here.
         s.boxes.insert(s.boxes.begin() + 1, {{60, 140, 10, 10}, {9, 9, 9, 255}});
       },
       {{60, 140, 10, 10}},
       {{20, 20}, {120, 80}, {210, 130}, {260, 30}}},
      {"a box taken away",
       [](Scene& s) { s.boxes.erase(s.boxes.begin()); },
       {{10, 10, 30, 20}},
       {{120, 80}, {210, 130}, {260, 30}}},
      {"two overlapping boxes swapped in order",
       [](Scene& s) { std::swap(s.boxes[0], s.boxes[2]); },
       {{30, 20, 10, 10}},
       {{260, 30}},
       [](Scene& s) {
         // The third box now overlaps the first only at x 30 to 39 and y 20 to 29. Draw order
         // shows only there, so that is all the case demands; the rest of both boxes may be
         // reported or not.
         s.boxes[2].first = {30, 20, 30, 20};
       }},
      {"a copy made see-through",
       [](Scene& s) { s.copyAlpha = 128; },
       {{250, 20, 32, 32}},
       {{20, 20}, {120, 80}, {210, 130}}},
      {"a picture given new pixels",
       [](Scene& s) { s.serial = 8; },
       {{250, 20, 32, 32}},
       {{20, 20}, {120, 80}, {210, 130}}},
      {"a copy moved by a fraction of a pixel",
       [](Scene& s) { s.copyAt.x += 0.4f; },
       {{250, 20, 33, 32}},
       {{20, 20}, {120, 80}, {210, 130}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene before, after;
    // The preparation runs on both scenes, so the change stays the only difference between them.
    c.setUp(before);
    c.setUp(after);
    c.change(after);
    DrawList shown, next;
    before.record(shown);
    after.record(next);
    std::vector<SDL_Rect> areas;
    // True with an empty list means that nothing needs drawing, while false means that everything
    // does. Both can leave the list empty, so the result has to be looked at first.
    ASSERT_TRUE(next.changedAreas(shown, areas));
    EXPECT_LE(areas.size(), DrawList::kMaxAreas);
    for (const SDL_Rect& box : c.mustHold) EXPECT_TRUE(holdsBox(areas, box)) << box.x << "," << box.y;
    for (const SDL_Point& p : c.mustNotHold) EXPECT_FALSE(holds(areas, p.x, p.y)) << p.x << "," << p.y;
    if (c.mustHold.empty()) {
      EXPECT_TRUE(areas.empty());
    }
  }
}

TEST(ChangedAreas, FramesThatCannotBeMatchedAreDrawnWhole) {
  struct Case {
    const char* what;
    std::function<void(Scene&)> change;
    bool shownNeverFinished = false;
  };
  const std::vector<Case> cases = {
      {"another size", [](Scene& s) { s.width = 400; }},
      {"another clear colour",
       [](Scene& s) {
         s.clearColour = {0, 0, 80, 255};
       }},
      {"most of the target changed",
       [](Scene& s) {
         // This box covers 320 x 170 of the 320 x 180 pixels, about 94 percent of the target.
         s.boxes.push_back({{0, 0, kW, kH - 10}, {1, 2, 3, 255}});
       }},
      {"nothing shown before", [](Scene&) {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scene before, after;
    c.change(after);
    DrawList shown, next;
    // When skipped, the shown list stays as constructed, with nothing recorded and no finish call.
    if (!c.shownNeverFinished) before.record(shown);
    after.record(next);
    // Starts with a rectangle in it, so the check below proves that a refusal empties the list and
    // leaves no old areas behind.
    std::vector<SDL_Rect> areas{{1, 1, 1, 1}};
    EXPECT_FALSE(next.changedAreas(shown, areas));
    EXPECT_TRUE(areas.empty());
  }
}

// Both lists name the same job with the same arguments, so the refusal comes from the job being
// there, not from a difference between the frames.
TEST(ChangedAreas, WorkOnThePixelsThemselvesIsAlwaysDrawnWhole) {
  struct Job : PixelJob {
    void fillPixels() const override {}
  } job;
  DrawList shown, next;
  for (DrawList* l : {&shown, &next}) {
    Scene{}.record(*l);
    l->pixels(&job, 1, SDL_FRect{0, 0, 40, 40});
    // Scene::record has already finished the list; the job was added after that, so the list is
    // finished again with the same size.
    l->finish(kW, kH);
  }
  std::vector<SDL_Rect> areas;
  EXPECT_FALSE(next.changedAreas(shown, areas));
}

TEST(ChangedAreas, ManyScatteredChangesStayFewRectanglesHoldingThemAll) {
  Scene before, after;
  before.boxes.clear();
  // The remainders keep x below 300 and y below 160, so even after the shift by 2 each 4 x 4 box
  // lies wholly inside the target.
  for (int i = 0; i < 40; ++i) before.boxes.push_back({{(i * 37) % 300, (i * 53) % 160, 4, 4}, {200, 0, 0, 255}});
  after = before;
  for (auto& b : after.boxes) b.first.x += 2;
  DrawList shown, next;
  before.record(shown);
  after.record(next);
  std::vector<SDL_Rect> areas;
  ASSERT_TRUE(next.changedAreas(shown, areas));
  EXPECT_LE(areas.size(), DrawList::kMaxAreas);
  for (size_t i = 0; i < before.boxes.size(); ++i) {
    EXPECT_TRUE(holdsBox(areas, before.boxes[i].first));
    EXPECT_TRUE(holdsBox(areas, after.boxes[i].first));
  }
}

namespace {

// Random frames of fills, blended and not, shapes, clips and copies of two
// real textures, so that drawing only the changed areas over the old frame
// can be checked pixel for pixel against drawing the new one whole.
class ReplayInAreas : public ::testing::Test {
protected:
  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    whole_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(surface_ && whole_);
    target_ = SDL_CreateSoftwareRenderer(surface_);
    wholeTarget_ = SDL_CreateSoftwareRenderer(whole_);
    ASSERT_TRUE(target_ && wholeTarget_);
    // The pictures' alpha falls from 255 in the first column to 135 in the last, so blended copies
    // depend on what lies under them.
    for (int t = 0; t < 2; ++t) {
      SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, 16, 12, 32, SDL_PIXELFORMAT_ARGB8888);
      for (int y = 0; y < pic->h; ++y)
        for (int x = 0; x < pic->w; ++x)
          static_cast<Uint32*>(pic->pixels)[y * pic->pitch / 4 + x] =
              SDL_MapRGBA(pic->format, static_cast<Uint8>(x * 16), static_cast<Uint8>(y * 20 + t * 90), 128,
                          static_cast<Uint8>(255 - x * 8));
      // A texture can be drawn only by the renderer that made it, so each picture is uploaded once
      // for each renderer.
      textures_[t] = SDL_CreateTextureFromSurface(target_, pic);
      wholeTextures_[t] = SDL_CreateTextureFromSurface(wholeTarget_, pic);
      SDL_FreeSurface(pic);
    }
  }
  // Destroying a renderer also frees its textures, so they are not destroyed one by one. The
  // renderers go before the surfaces they draw into.
  void TearDown() override {
    SDL_DestroyRenderer(target_);
    SDL_DestroyRenderer(wholeTarget_);
    SDL_FreeSurface(surface_);
    SDL_FreeSurface(whole_);
  }

  struct Item {
    int kind;  // 0 fill, 1 blended fill, 2 triangle, 3 copy, 4 clipped fill
    SDL_FRect box;
    SDL_Color colour;
    int texture;
  };
  // Boxes may start 20 pixels outside the target or run past its far edges, so cut-off shapes are
  // covered too. Braced lists are evaluated left to right, which keeps the order of the random
  // draws fixed.
  std::vector<Item> randomFrame(std::mt19937& rng) {
    std::uniform_real_distribution<float> x(-20, kW), y(-20, kH), size(2, 90);
    std::uniform_int_distribution<int> kind(0, 4), byte(0, 255), tex(0, 1);
    std::vector<Item> items(12);
    for (Item& i : items)
      i = {kind(rng),
           {x(rng), y(rng), size(rng), size(rng)},
           {static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)), static_cast<Uint8>(byte(rng)),
            static_cast<Uint8>(byte(rng))},
           tex(rng)};
    return items;
  }
  // The textures are passed in so that the same items can be recorded for either renderer.
  void record(DrawList& l, const std::vector<Item>& items, SDL_Texture* const* textures) {
    l.clear();
    l.drawColor({30, 40, 50, 255});
    l.clearTarget();
    for (const Item& i : items) {
      switch (i.kind) {
        case 0:
        case 1:
        case 4: {
          if (i.kind == 4) {
            // The clip starts 5 pixels inside the box and is 30 wide and high, so a fill 90 wide
            // is cut on both sides and one only 4 wide disappears.
            const SDL_Rect c{static_cast<int>(i.box.x) + 5, static_cast<int>(i.box.y) + 5, 30, 30};
            l.clip(&c);
          }
          l.drawBlend(i.kind == 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
          l.drawColor(i.colour);
          l.fillRectF(i.box);
          l.drawBlend(SDL_BLENDMODE_BLEND);
          // Lifted again at once, or the items that follow would be clipped as well.
          if (i.kind == 4) l.clip(nullptr);
          break;
        }
        case 2: {
          const SDL_Vertex v[3] = {{{i.box.x, i.box.y}, i.colour, {0, 0}},
                                   {{i.box.x + i.box.w, i.box.y + 3}, i.colour, {0, 0}},
                                   {{i.box.x + 5, i.box.y + i.box.h}, i.colour, {0, 0}}};
          const int idx[3] = {0, 1, 2};
          l.geometry(nullptr, 0, v, 3, idx, 3);
          break;
        }
        // The colour also picks the way of copying: alpha above 200 turns blending off and blue
        // above 128 mirrors. Blue 200 with alpha 100 gives a mirrored, blended copy.
        default: {
          SDL_Texture* t = textures[i.texture];
          // The serial depends only on the picture's index, so it is equal in the old and the new
          // frame and a copy counts as changed only through its other values.
          const uint64_t serial = static_cast<uint64_t>(i.texture) + 1;
          l.textureColor(t, serial, i.colour.r, i.colour.g, 255);
          l.textureAlpha(t, serial, i.colour.a);
          l.textureBlend(t, serial, i.colour.a > 200 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
          // Stretched (the picture is 16x12), so sampled anew under a clip.
          l.copy(t, serial, i.box, i.colour.b > 128 ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE, false);
          break;
        }
      }
    }
    l.finish(kW, kH);
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Surface* whole_ = nullptr;
  SDL_Renderer* target_ = nullptr;
  SDL_Renderer* wholeTarget_ = nullptr;
  SDL_Texture* textures_[2] = {};
  SDL_Texture* wholeTextures_[2] = {};
};

}  // namespace

TEST_F(ReplayInAreas, DrawingOnlyTheChangesGivesTheNewFrameExactly) {
  std::mt19937 rng(1234);
  int partial = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::vector<Item> before = randomFrame(rng);
    std::vector<Item> after = before;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(after.size()) - 1), what(0, 3);
    // One, two or three edits, by the round number.
    for (int n = 0; n < 1 + round % 3; ++n) {
      Item& it = after[pick(rng)];
      switch (what(rng)) {
        case 0: it.box.x += 7.5f; break;
        // Flipping fixed bits always gives another red value, such as 0 becoming 85, so this edit
        // is never empty.
        case 1: it.colour.r ^= 0x55; break;
        case 2: after.erase(after.begin() + pick(rng) % after.size()); break;
        default: after.insert(after.begin() + pick(rng) % after.size(), randomFrame(rng)[0]); break;
      }
    }
    DrawList shown, next, wholeNext;
    record(shown, before, textures_);
    // The old frame has to be on the target before the areas are drawn, because the pixels outside
    // them are taken from it.
    shown.replay(target_);
    record(next, after, textures_);
    record(wholeNext, after, wholeTextures_);
    wholeNext.replay(wholeTarget_);
    // SDL may hold back drawing commands in a batch; the surface's pixels are complete only after
    // the flush.
    SDL_RenderFlush(wholeTarget_);
    std::vector<SDL_Rect> areas;
    if (next.changedAreas(shown, areas)) {
      ++partial;
      for (const SDL_Rect& a : areas) next.replayIn(target_, a);
    } else {
      next.replay(target_);
    }
    SDL_RenderFlush(target_);
    int differing = 0;
    // Whole 32-bit pixels are compared with no tolerance, so an error of one step in one channel
    // counts.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        differing += static_cast<Uint32*>(surface_->pixels)[y * surface_->pitch / 4 + x] !=
                     static_cast<Uint32*>(whole_->pixels)[y * whole_->pitch / 4 + x];
    ASSERT_EQ(differing, 0);
  }
  // Most rounds change a small part of the frame: the check must have seen partial frames.
  EXPECT_GT(partial, 30);
}
