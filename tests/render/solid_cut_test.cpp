// Cutting placed solids into faces, checked against the same solids worked
// out corner by corner through the camera's own toPixel and depthOf: the
// faces of a solid cut once in its own space and mapped per frame land where
// the freshly placed corners do, for turned, stretched and parented objects,
// in perspective and orthographic views; a solid dropped as wholly off the
// picture never has any corner that shows; faces come far first, equal
// depths in the order the solids were cut; and what a solid shows is redone
// when its camera moves.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/solid_renderer.h"
#include "render_fixture.h"

using namespace engine;

namespace {

class SolidCutTest : public render_test::RenderFixture {
protected:
  void SetUp() override {
    RenderFixture::SetUp();
    cam_ = &camera();
    cam_->orthographic = false;
    cam_->fieldOfView = 60;
  }
  SolidRenderer& box(Vec3 at, Vec3 size, Color color = Color{0.8f, 0.3f, 0.2f, 1}) {
    Object& o = engine_->createObject("box");
    o.transform().setPosition(at);
    auto& s = o.addComponent<SolidRenderer>();
    s.shape = SolidShape::Box;
    s.size = size;
    s.color = color;
    return s;
  }
  SolidFaces cut() {
    SolidFaces out;
    WorldView view(*render_->painter(), *cam_, render_test::kW, render_test::kH);
    collectSolids(*engine_, view, out);
    return out;
  }
  WorldView view() const { return WorldView(*render_->painter(), *cam_, render_test::kW, render_test::kH); }

  // The sides of a box facing the camera, each as its four corners in
  // pixels and its mean depth, worked out from the placed corners alone.
  struct Side {
    Vec2 px[4];
    float depth;
  };
  std::vector<Side> expectedSides(const SolidRenderer& s) const {
    const WorldView v = view();
    const Vec3 h = s.size * 0.5f;
    const Vec3 eye = cam_->transform().position();
    auto corner = [&](float x, float y, float z) {
      return s.transform().transformPoint(s.center + Vec3{x * h.x, y * h.y, z * h.z});
    };
    // Each side wound so that its normal points out.
    const float sides[6][4][3] = {
        {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}, {{1, -1, 1}, {1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}},
        {{-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}}, {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},
        {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},     {{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}},
    };
    std::vector<Side> out;
    for (const auto& side : sides) {
      Vec3 w[4];
      for (int i = 0; i < 4; ++i) w[i] = corner(side[i][0], side[i][1], side[i][2]);
      const Vec3 n = (w[1] - w[0]).cross(w[3] - w[0]);
      if (n.dot(w[0] - eye) > 0) continue;
      Side e{};
      e.depth = 0;
      for (int i = 0; i < 4; ++i) {
        e.px[i] = v.toPixel(w[i]);
        e.depth += v.depthOf(w[i]) / 4;
      }
      out.push_back(e);
    }
    return out;
  }

  Camera* cam_ = nullptr;
};

bool close(Vec2 a, Vec2 b, float tol) { return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol; }

TEST_F(SolidCutTest, FacesMappedFromTheirOwnSpaceLandWhereThePlacedCornersDo) {
  struct Case {
    const char* name;
    Vec3 at, euler, scale, size;
    bool parented, orthographic;
  };
  const Case cases[] = {
      {"straight ahead", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 1, 1}, false, false},
      {"turned on every axis", {1, -0.5f, 2}, {25, -40, 15}, {1, 1, 1}, {1.5f, 1, 0.5f}, false, false},
      {"stretched unevenly and turned", {-1.5f, 1, 1}, {10, 70, -30}, {2, 0.5f, 1.5f}, {1, 1, 1}, false, false},
      {"hanging from a turned, stretched parent",
       {0.5f, 0.2f, -1},
       {-20, 35, 5},
       {1.2f, 1, 0.8f},
       {1, 2, 1},
       true,
       false},
      {"seen orthographically", {1, 1, 0}, {30, 45, 0}, {1, 1, 1}, {2, 1, 1}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cam_->orthographic = c.orthographic;
    cam_->transform().setPosition({0.7f, 1.1f, -9});
    cam_->transform().setRotation(Quat::euler({6, -4, 2}));
    SolidRenderer& s = box(c.at, c.size);
    s.center = {0.1f, -0.2f, 0.05f};
    Object* parent = nullptr;
    if (c.parented) {
      parent = &engine_->createObject("parent");
      parent->transform().setPosition({0.3f, -0.4f, 0.5f});
      parent->transform().setRotation(Quat::euler({15, 20, -10}));
      parent->transform().setLocalScale({1.5f, 0.8f, 1.1f});
      s.transform().setParent(&parent->transform(), false);
    }
    s.transform().setLocalRotation(Quat::euler(c.euler));
    s.transform().setLocalScale(c.scale);
    for (int frame = 0; frame < 2; ++frame) {
      // The second time the solid is placed elsewhere: its faces, cut once,
      // must follow.
      if (frame == 1) s.transform().setLocalPosition(s.transform().localPosition() + Vec3{-0.6f, 0.3f, 0.4f});
      const std::vector<Side> want = expectedSides(s);
      const SolidFaces got = cut();
      ASSERT_FALSE(want.empty());
      ASSERT_EQ(got.faces.size(), want.size());
      for (const SolidFace& f : got.faces) {
        ASSERT_EQ(f.count, 4u);
        ASSERT_EQ(f.hole, 0u);
        // The face is one of the expected sides, corner for corner in turn.
        bool found = false;
        for (const Side& e : want) {
          for (int shift = 0; shift < 4 && !found; ++shift) {
            bool all = true;
            for (int i = 0; i < 4; ++i) all = all && close(got.corners[f.first + i], e.px[(i + shift) % 4], 2e-3f);
            found = all && std::fabs(f.depth - e.depth) < 1e-4f;
          }
        }
        EXPECT_TRUE(found) << "a face at depth " << f.depth << " matches no side facing the camera";
      }
    }
    engine_->destroy(&s.object());
    if (parent) engine_->destroy(parent);
    engine_->runFrames(1);
  }
}

TEST_F(SolidCutTest, NothingDroppedAsOffThePictureHasACornerThatShows) {
  // Small and large solids (the large ones tried by their bounds first)
  // swept across every edge of the picture, and from in front of the
  // camera to behind it.
  const WorldView v = view();
  int dropped = 0, kept = 0;
  for (int shape = 0; shape < 2; ++shape) {
    for (int step = -40; step <= 40; ++step) {
      for (int axis = 0; axis < 3; ++axis) {
        Vec3 at{0, 0, 0};
        const float t = static_cast<float>(step);
        if (axis == 0) at = {t * 0.3f, 0.3f, 0};
        else if (axis == 1) at = {-0.4f, t * 0.18f, 0};
        else at = {1.2f, 0.6f, -10 + t * 0.036f};  // through the camera's plane
        Object& o = engine_->createObject("solid");
        o.transform().setPosition(at);
        o.transform().setRotation(Quat::euler({20, 30 + 3 * t, 10}));
        auto& s = o.addComponent<SolidRenderer>();
        s.shape = shape == 0 ? SolidShape::Box : SolidShape::Cylinder;
        s.size = shape == 0 ? Vec3{0.8f, 0.5f, 0.6f} : Vec3{1.2f, 0.4f, 0};
        s.segments = 24;
        s.axis = 2;
        // Any corner in front of the camera and inside the picture shows.
        bool shows = false;
        const int n = shape == 0 ? 8 : 2 * s.segments;
        for (int i = 0; i < n; ++i) {
          Vec3 local;
          if (shape == 0) local = {(i & 1) ? 0.4f : -0.4f, (i & 2) ? 0.25f : -0.25f, (i & 4) ? 0.3f : -0.3f};
          else {
            const float a = 2 * kPi * static_cast<float>(i % s.segments) / static_cast<float>(s.segments);
            local = {0.6f * std::cos(a), 0.6f * std::sin(a), i < s.segments ? -0.2f : 0.2f};
          }
          const Vec3 w = o.transform().transformPoint(local);
          const Vec2 p = v.toPixel(w);
          shows = shows || (v.depthOf(w) >= cam_->nearClipPlane && p.x > 0 && p.x < render_test::kW && p.y > 0 &&
                            p.y < render_test::kH);
        }
        const size_t faces = cut().faces.size();
        if (shows) {
          EXPECT_GT(faces, 0u) << "shape " << shape << " at " << at.x << ", " << at.y << ", " << at.z;
        }
        (faces ? kept : dropped) += 1;
        engine_->destroy(&o);
        engine_->runFrames(1);
      }
    }
  }
  EXPECT_GT(dropped, 10) << "solids wholly off the picture are dropped";
  EXPECT_GT(kept, 10);
}

TEST_F(SolidCutTest, FacesComeFarFirstAndEqualDepthsInTheOrderTheyWereCut) {
  // Enough solids at scattered depths that the sort goes through every
  // byte of its keys, and pairs of one solid made twice over: the same
  // depths, the later made drawn later.
  for (int i = 0; i < 150; ++i) {
    const float fi = static_cast<float>(i);
    box({std::sin(fi) * 3, std::cos(fi * 1.7f) * 1.5f, std::fmod(fi * 7.3f, 40.0f) - 5}, {0.4f, 0.4f, 0.4f});
  }
  const Color first{1, 0, 0, 1}, second{0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    const Vec3 at{static_cast<float>(i) - 1.5f, -1, 2};
    box(at, {0.5f, 0.5f, 0.5f}, first);
    box(at, {0.5f, 0.5f, 0.5f}, second);
  }
  const SolidFaces got = cut();
  ASSERT_GT(got.faces.size(), 300u);
  for (size_t i = 1; i < got.faces.size(); ++i) EXPECT_GE(got.faces[i - 1].depth, got.faces[i].depth) << i;
  int pairs = 0;
  for (size_t i = 0; i < got.faces.size(); ++i) {
    if (got.faces[i].color.b > got.faces[i].color.r) {
      // Its twin of the first colour, at the same depth, came before it.
      bool before = false;
      for (size_t j = 0; j < i; ++j)
        before = before || (got.faces[j].depth == got.faces[i].depth && got.faces[j].color.r > got.faces[j].color.b &&
                            got.faces[j].color.g == 0);
      EXPECT_TRUE(before) << "face " << i;
      ++pairs;
    }
  }
  EXPECT_GT(pairs, 4);
}

TEST_F(SolidCutTest, MovingTheCameraRedoesWhatTheSolidsShow) {
  box({0, 0, 0}, {2, 1, 1});
  const SolidFaces before = cut();
  cam_->transform().setPosition({2, 1, -8});
  cam_->transform().setRotation(Quat::euler({5, -12, 0}));
  const SolidFaces after = cut();
  ASSERT_FALSE(before.faces.empty());
  ASSERT_FALSE(after.faces.empty());
  // The turned camera sees a side the first did not.
  EXPECT_GT(after.faces.size(), before.faces.size());
  EXPECT_FALSE(close(before.corners.front(), after.corners.front(), 1));
}

}  // namespace
