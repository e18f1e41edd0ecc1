// Shaded solids through a perspective camera: nearer solids cover farther
// ones whatever order they were made in, backdrops stay beneath, a target's
// rings all show, a solid reaching behind the camera is cut, not lost, a
// solid changed after it was drawn shows the change, and one that only
// touches the picture's edge still shows there. Filled straight into the
// picture's pixels they look as SDL's own triangle filler draws them, and
// stay inside their camera's part of the picture; two cameras' solids both
// land in a kept frame, and a solid that moves draws that frame again.
#include <cmath>
#include <vector>

#include "engine/render/painter.h"
#include "engine/render/solid_renderer.h"
#include "render_fixture.h"

using namespace engine;

namespace {

class SolidTest : public render_test::RenderFixture {
protected:
  Camera& perspective() {
    Camera& c = camera();
    c.orthographic = false;
    c.fieldOfView = 60;
    return c;
  }
  SolidRenderer& solid(const char* name, SolidShape shape, Vec3 at, Vec3 size, Color color) {
    Object& o = engine_->createObject(name);
    o.transform().setPosition(at);
    auto& s = o.addComponent<SolidRenderer>();
    s.shape = shape;
    s.size = size;
    s.color = color;
    return s;
  }
  // Which channel of the pixel is strongest: 'r', 'g' or 'b' ('-' for a grey).
  char dominant(int x, int y) {
    Color c = render_->pixel(x, y);
    if (c.r > c.g + 0.2f && c.r > c.b + 0.2f) return 'r';
    if (c.g > c.r + 0.2f && c.g > c.b + 0.2f) return 'g';
    if (c.b > c.r + 0.2f && c.b > c.g + 0.2f) return 'b';
    return '-';
  }
};

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

TEST_F(SolidTest, TheNearerSolidCoversTheFartherWhicheverWasMadeFirst) {
  perspective();
  for (bool nearFirst : {true, false}) {
    std::vector<Object*> made;
    auto add = [&](bool near) {
      SolidRenderer& s = near ? solid("near", SolidShape::Box, {0, 0, -2}, {1, 1, 1}, kRed)
                              : solid("far", SolidShape::Box, {0, 0, 4}, {6, 6, 1}, kBlue);
      made.push_back(&s.object());
    };
    add(nearFirst);
    add(!nearFirst);
    render_->drawNow();
    EXPECT_EQ(dominant(render_test::kW / 2, render_test::kH / 2), 'r') << (nearFirst ? "near made first" : "far made first");
    EXPECT_EQ(dominant(render_test::kW / 2 + 25, render_test::kH / 2), 'b') << "the far box shows around the near one";
    for (Object* o : made) engine_->destroy(o);
    engine_->runFrames(1);
  }
}

TEST_F(SolidTest, ABackdropStaysBeneathEvenWhereItIsNearer) {
  perspective();
  solid("ball", SolidShape::Box, {0, 0, 3}, {1, 1, 1}, kRed);
  solid("ground", SolidShape::Box, {0, 0, 0}, {40, 40, 0.2f}, kGreen).backdrop = true;
  render_->drawNow();
  EXPECT_EQ(dominant(render_test::kW / 2, render_test::kH / 2), 'r');
  EXPECT_EQ(dominant(20, 20), 'g');
}

TEST_F(SolidTest, ATargetsFaceShowsEveryRing) {
  perspective();
  auto& face = solid("target", SolidShape::Cylinder, {0, 0, 0}, {4, 0.3f, 0}, Color{0.5f, 0.5f, 0.5f, 1});
  face.axis = 2;
  face.segments = 24;
  face.rings = {kRed, kGreen, kBlue};
  render_->drawNow();
  // The camera is 10 units back: the face's radius of 2 is about 35 pixels.
  const float perUnit = render_test::kH / (2 * 10.0f * std::tan(30 * kDegToRad));
  const int cx = render_test::kW / 2, cy = render_test::kH / 2;
  EXPECT_EQ(dominant(cx, cy), 'b');
  EXPECT_EQ(dominant(cx + static_cast<int>(1.0f * perUnit), cy), 'g');
  EXPECT_EQ(dominant(cx + static_cast<int>(1.7f * perUnit), cy), 'r');
  EXPECT_EQ(dominant(cx, cy - static_cast<int>(1.7f * perUnit)), 'r');
}

TEST_F(SolidTest, ASolidReachingBehindTheCameraIsCutAtTheNearPlane) {
  perspective();
  // A long floor from behind the camera to far ahead, seen from above it.
  solid("floor", SolidShape::Box, {0, -2, 20}, {10, 0.1f, 80}, kGreen);
  render_->drawNow();
  EXPECT_EQ(dominant(render_test::kW / 2, render_test::kH - 3), 'g') << "the floor reaches the bottom of the picture";
  EXPECT_EQ(dominant(render_test::kW / 2, 5), '-') << "and not above the horizon";
}

TEST_F(SolidTest, ASolidChangedAfterItWasDrawnShowsTheChange) {
  perspective();
  auto& s = solid("crate", SolidShape::Box, {0, 0, 0}, {1, 1, 1}, kRed);
  const int cx = render_test::kW / 2, cy = render_test::kH / 2;
  // The camera is 10 units back: one unit is about 17 pixels there.
  const int twoUnits = static_cast<int>(2 * render_test::kH / (2 * 10.0f * std::tan(30 * kDegToRad)));
  struct Step {
    const char* name;
    void (*change)(SolidRenderer&);
    char centre, twoUnitsRight;
  };
  const Step steps[] = {
      {"as made", [](SolidRenderer&) {}, 'r', '-'},
      {"recoloured", [](SolidRenderer& r) { r.color = kGreen; }, 'g', '-'},
      {"widened",
       [](SolidRenderer& r) {
         r.size = {6, 1, 1};
       },
       'g', 'g'},
      {"made a disc",
       [](SolidRenderer& r) {
         r.shape = SolidShape::Disc;
         r.axis = 2;
         r.size = {2, 0, 0};
       },
       'g', '-'},
      {"given rings",
       [](SolidRenderer& r) {
         r.rings = {kBlue, kRed};
       },
       'r', '-'},
      {"moved",
       [](SolidRenderer& r) {
         r.center = {2, 0, 0};
       },
       '-', 'r'},
  };
  for (const Step& st : steps) {
    st.change(s);
    render_->drawNow();
    EXPECT_EQ(dominant(cx, cy), st.centre) << st.name;
    EXPECT_EQ(dominant(cx + twoUnits, cy), st.twoUnitsRight) << st.name;
  }
}

TEST_F(SolidTest, ASolidShowsWhereverAnyOfItReachesThePicture) {
  perspective();
  struct Case {
    const char* name;
    Vec3 at, size;
    int x, y;       // a pixel it must cover
    bool anything;  // whether anything of it shows at all
  };
  const float edge = 10.0f * std::tan(30 * kDegToRad);  // half the picture's height at the solid's depth
  const float side = edge * render_test::kW / render_test::kH;
  const Case cases[] = {
      {"wholly inside", {0, 0, 0}, {1, 1, 1}, render_test::kW / 2, render_test::kH / 2, true},
      {"mostly past the right edge", {side + 1.5f, 0, 0}, {6, 1, 1}, render_test::kW - 2, render_test::kH / 2, true},
      {"mostly below the bottom edge", {0, -edge - 1.5f, 0}, {1, 6, 1}, render_test::kW / 2, render_test::kH - 2, true},
      {"wholly past the left edge", {-side - 3, 0, 0}, {1, 1, 1}, 1, render_test::kH / 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& s = solid(c.name, SolidShape::Box, c.at, c.size, kRed);
    render_->drawNow();
    EXPECT_EQ(dominant(c.x, c.y), c.anything ? 'r' : '-');
    int red = 0;
    for (int y = 0; y < render_test::kH; y += 2)
      for (int x = 0; x < render_test::kW; x += 2) red += dominant(x, y) == 'r';
    EXPECT_EQ(red > 0, c.anything);
    engine_->destroy(&s.object());
    engine_->runFrames(1);
  }
}

TEST_F(SolidTest, FilledStraightIntoThePixelsTheyLookAsSdlDrawsThem) {
  Camera& cam = perspective();
  cam.transform().setPosition({1.5f, 2.5f, -9});
  cam.transform().setRotation(Quat::euler({12, -8, 0}));
  solid("ground", SolidShape::Box, {0, -1.5f, 10}, {40, 0.2f, 60}, kGreen).backdrop = true;
  auto& face = solid("target", SolidShape::Cylinder, {1, 1, 2}, {3, 0.3f, 0}, Color{0.6f, 0.4f, 0.2f, 1});
  face.axis = 2;
  face.rings = {Color{0.9f, 0.9f, 0.9f, 1}, kBlue, kRed};
  solid("post", SolidShape::Box, {1, -0.5f, 2.3f}, {0.3f, 2.5f, 0.3f}, Color{0.5f, 0.3f, 0.1f, 1});
  auto& tip = solid("tip", SolidShape::Cone, {-1.5f, 0.5f, -1}, {0.8f, 1.5f, 0}, Color{0.8f, 0.8f, 0.85f, 1});
  tip.axis = 0;
  tip.transform().setRotation(Quat::euler({0, 30, 20}));
  auto& shaft = solid("shaft", SolidShape::Cylinder, {-3, 0.6f, -1}, {0.2f, 3, 0}, Color{0.55f, 0.36f, 0.18f, 1});
  shaft.axis = 0;
  shaft.segments = 5;
  auto picture = [&] {
    render_->drawNow();
    std::vector<Color> px;
    for (int y = 0; y < render_test::kH; ++y)
      for (int x = 0; x < render_test::kW; ++x) px.push_back(render_->pixel(x, y));
    return px;
  };
  ASSERT_NE(render_->painter()->pixels(), nullptr) << "offscreen pictures take the solids straight into their pixels";
  const std::vector<Color> direct = picture();
  render_->painter()->setPixels(nullptr);
  const std::vector<Color> bySdl = picture();
  int differ = 0, notBackground = 0;
  for (size_t i = 0; i < direct.size(); ++i) {
    differ += !render_test::near(direct[i], bySdl[i]);
    notBackground += !render_test::near(direct[i], render_test::kBackground);
  }
  // Only pixels on the edges of triangles may go either way.
  EXPECT_LT(differ, static_cast<int>(direct.size() / 100)) << differ << " pixels differ";
  EXPECT_GT(notBackground, static_cast<int>(direct.size() / 2)) << "the scene fills most of the picture";
}

TEST_F(SolidTest, SolidsStayInsideTheirCamerasPartOfThePicture) {
  Camera& cam = perspective();
  cam.rect = {0.25f, 0.25f, 0.5f, 0.5f};
  // A wall far wider than the view, right in front of the camera.
  solid("wall", SolidShape::Box, {0, 0, 0}, {200, 200, 1}, kRed);
  render_->drawNow();
  int inside = 0, outside = 0;
  for (int y = 0; y < render_test::kH; ++y)
    for (int x = 0; x < render_test::kW; ++x) {
      const bool in = x >= render_test::kW / 4 && x < render_test::kW * 3 / 4 && y >= render_test::kH / 4 &&
                      y < render_test::kH * 3 / 4;
      const bool red = dominant(x, y) == 'r';
      inside += in && red;
      outside += !in && red;
    }
  EXPECT_EQ(inside, render_test::kW * render_test::kH / 4);
  EXPECT_EQ(outside, 0);
}

TEST_F(SolidTest, TwoCamerasSolidsBothLandInAKeptFrameAndAMoveRedrawsIt) {
  Camera& left = perspective();
  left.transform().setPosition({-100, 0, -10});
  left.rect = {0, 0, 0.5f, 1};
  auto& o = engine_->createObject("Second Camera");
  o.transform().setPosition({100, 0, -10});
  Camera& right = o.addComponent<Camera>();
  right.orthographic = false;
  right.fieldOfView = 60;
  right.backgroundColor = render_test::kBackground;
  right.rect = {0.5f, 0, 0.5f, 1};
  solid("red", SolidShape::Box, {-100, 0, 0}, {4, 4, 1}, kRed);
  SolidRenderer& blue = solid("blue", SolidShape::Box, {100, 0, 0}, {4, 4, 1}, kBlue);
  const int leftMiddle = render_test::kW / 4, rightMiddle = render_test::kW * 3 / 4, y = render_test::kH / 2;
  engine_->runFrames(1);
  EXPECT_EQ(dominant(leftMiddle, y), 'r');
  EXPECT_EQ(dominant(rightMiddle, y), 'b');
  EXPECT_PIXEL(2, 2, render_test::kBackground);
  // Nothing changed: the frame kept on screen is the same picture.
  engine_->runFrames(1);
  EXPECT_EQ(dominant(leftMiddle, y), 'r');
  EXPECT_EQ(dominant(rightMiddle, y), 'b');
  blue.transform().setPosition({100, 50, 0});
  engine_->runFrames(1);
  EXPECT_EQ(dominant(leftMiddle, y), 'r');
  EXPECT_PIXEL(rightMiddle, y, render_test::kBackground);
}

}  // namespace
