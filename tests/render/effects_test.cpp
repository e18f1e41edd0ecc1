// Particle systems, trails and lines: emission and its switches, playing and
// stopping, deterministic runs, gravity and colour over life; trail points
// that age out; lines through their points.
#include "engine/core/random.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "render_fixture.h"

using namespace engine;
using render_test::kBackground;

namespace {

// Each test sets up an effect, steps the engine by whole frames of 1/60 s and then reads counts,
// particle values or drawn pixels. SetUp adds the camera that the pixel checks look through and
// seeds the shared random numbers, so runs repeat. The helper particles() gives one particle a
// frame with a life of 30 frames, and many of the frame counts below follow from that. Tests
// change further settings on the returned reference before they run frames.
class EffectsTest : public render_test::RenderFixture {
protected:
  void SetUp() override {
    RenderFixture::SetUp();
    camera();
    Random::seed(7);
  }
  ParticleSystem& particles(bool playOnAwake = true, Vec3 pos = {}) {
    auto& o = engine_->createObject("Effect");
    o.transform().setPosition(pos);
    // Settings are made before the first frame would enable it.
    auto p = std::make_unique<ParticleSystem>();
    p->playOnAwake = playOnAwake;
    p->rateOverTime = 60;
    p->startLifetime = 0.5f;
    // Taken before the move, which leaves p empty. The object owns the component from then on, and
    // raw_ points to the latest one made.
    raw_ = p.get();
    o.addComponent(std::move(p));
    return *raw_;
  }
  ParticleSystem* raw_ = nullptr;
};

}  // namespace

TEST_F(EffectsTest, PlayOnAwakeStartsEmittingAtTheRate) {
  ParticleSystem& p = particles(true);
  EXPECT_TRUE(p.isPlaying());
  engine_->runFrames(30);  // half a second at 60 per second
  EXPECT_NEAR(p.particleCount(), 29, 1);
  ParticleSystem& idle = particles(false);
  engine_->runFrames(10);
  EXPECT_FALSE(idle.isPlaying());
  EXPECT_EQ(idle.particleCount(), 0);
  idle.play();
  engine_->runFrames(10);
  EXPECT_TRUE(idle.isPlaying());
  EXPECT_GT(idle.particleCount(), 5);
}

TEST_F(EffectsTest, StopLetsLiveParticlesFinishUnlessCleared) {
  ParticleSystem& p = particles(true);
  // 20 frames are shorter than the life of 30, so no particle has died yet.
  engine_->runFrames(20);
  int live = p.particleCount();
  ASSERT_GT(live, 10);
  p.stop();
  EXPECT_FALSE(p.isPlaying());
  EXPECT_FALSE(p.isEmitting());
  engine_->runFrames(1);
  EXPECT_GT(p.particleCount(), 0);
  EXPECT_LE(p.particleCount(), live);
  // Being alive outlasts playing: it ends only when the last particle has gone.
  EXPECT_TRUE(p.isAlive());
  engine_->runFrames(40);  // longer than a lifetime
  EXPECT_EQ(p.particleCount(), 0);
  EXPECT_FALSE(p.isAlive());
  p.play();
  engine_->runFrames(10);
  // With true the particles go at once; the count is read without a frame in between.
  p.stop(true);
  EXPECT_EQ(p.particleCount(), 0);
  p.play();
  engine_->runFrames(10);
  p.clear();
  EXPECT_EQ(p.particleCount(), 0);
  EXPECT_TRUE(p.isPlaying());  // clearing does not stop the effect
}

TEST_F(EffectsTest, EmissionSwitchedOffAddsNoParticles) {
  ParticleSystem& p = particles(true);
  // The switch holds back only the steady rate. A direct emit still adds its particles, and does
  // so before the next frame.
  p.setEmissionEnabled(false);
  engine_->runFrames(20);
  EXPECT_EQ(p.particleCount(), 0);
  EXPECT_TRUE(p.isPlaying());
  p.emit(5);
  EXPECT_EQ(p.particleCount(), 5);
  p.setEmissionEnabled(true);
  engine_->runFrames(10);
  EXPECT_GT(p.particleCount(), 5);
}

TEST_F(EffectsTest, AOnceEffectStopsPlayingWhenItsLastParticleDies) {
  ParticleSystem& p = particles(false);
  p.looping = false;
  p.duration = 0.25f;
  p.burstCount = 4;
  p.play();
  // The burst comes out within play() itself, before a frame has run.
  EXPECT_EQ(p.particleCount(), 4);
  engine_->runFrames(15);  // the duration is over: no more emission
  int after = p.particleCount();
  EXPECT_FALSE(p.isEmitting());
  // Particles live for up to 0.5 s, longer than the 0.25 s of emission, so the effect goes on
  // playing after it stops emitting.
  EXPECT_TRUE(p.isPlaying());
  engine_->runFrames(5);
  EXPECT_LE(p.particleCount(), after);
  // This makes 50 frames in all. A particle born at the end of the duration, near frame 15, dies
  // near frame 45.
  engine_->runFrames(30);
  EXPECT_EQ(p.particleCount(), 0);
  EXPECT_FALSE(p.isPlaying());
}

TEST_F(EffectsTest, MaxParticlesCapsTheCount) {
  ParticleSystem& p = particles(true);
  p.maxParticles = 7;
  // With a life of 5 s nothing dies during the 60 frames, so the count can only stop at 7 because
  // of the cap.
  p.startLifetime = 5;
  engine_->runFrames(60);
  EXPECT_EQ(p.particleCount(), 7);
}

TEST_F(EffectsTest, TheSameSeedGivesTheSameParticles) {
  auto run = [&] {
    Random::seed(99);
    ParticleSystem& p = particles(true);
    p.startSpeedMax = 6;
    p.spreadAngle = 60;
    engine_->runFrames(12);
    std::vector<Vec3> out;
    for (const auto& q : p.particles()) out.push_back(q.position);
    // The first effect is removed and a frame run before the next run starts, so that it cannot
    // take numbers from the shared random sequence.
    engine_->destroy(&p.object());
    engine_->runFrames(1);
    return out;
  };
  auto a = run(), b = run();
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}

TEST_F(EffectsTest, ParticlesFlyWithinTheSpreadAndFall) {
  ParticleSystem& p = particles(false);
  p.startSpeed = 4;
  p.spreadAngle = 10;
  p.gravityModifier = 1;
  p.startLifetime = 2;
  // Keeps the rate from adding particles, so only the 20 from emit are measured.
  p.emissionEnabled = false;
  p.play();
  p.emit(20);
  for (const auto& q : p.particles()) {
    // With x given first, the angle is measured from straight up, where it is 0.
    float angle = std::atan2(q.velocity.x, q.velocity.y) * kRadToDeg;
    EXPECT_LE(std::fabs(angle), 10.001f);
    EXPECT_NEAR(q.velocity.length(), 4, 1e-4);
  }
  p.simulate(0.5f);
  // Gravity leaves x alone, so the first upward speed can be worked out from the speed of 4 and
  // the present x. A particle sent straight up ends at 4 - 4.905 = -0.905.
  for (const auto& q : p.particles()) EXPECT_NEAR(q.velocity.y, std::sqrt(16 - q.velocity.x * q.velocity.x) - 9.81f * 0.5f, 0.05);
  // Paused by a zero time scale: nothing moves.
  Vec3 before = p.particles()[0].position;
  engine_->setTimeScale(0);
  engine_->runFrames(5);
  EXPECT_EQ(p.particles()[0].position, before);
}

TEST_F(EffectsTest, ParticlesAreDrawnWithTheirColourOverLife) {
  ParticleSystem& p = particles(false, {0, 0, 0});
  p.startSpeed = 0;
  p.startSize = 2;
  p.startLifetime = 1;
  p.emissionEnabled = false;
  p.startColor = Color{1, 0, 0, 1};
  p.endColor = Color{0, 0, 1, 1};
  p.play();
  p.emit(1);
  engine_->runFrames(1);
  Color early = render_->pixel(px(0), py(0));
  EXPECT_GT(early.r, 0.9f);
  // 51 frames are 0.85 of the one-second life, which gives about 0.15 red and 0.85 blue.
  engine_->runFrames(50);
  Color late = render_->pixel(px(0), py(0));
  EXPECT_GT(late.b, 0.75f);
  EXPECT_LT(late.r, 0.25f);
  // A size of 2 reaches 1 unit from the centre, so 1.5 is outside.
  EXPECT_PIXEL(px(1.5f), py(0), kBackground);
}

TEST_F(EffectsTest, TrailsKeepTheRecentPathAndFadeOut) {
  auto& o = engine_->createObject("Comet");
  auto& t = o.addComponent<TrailRenderer>();
  t.time = 0.5f;
  t.startWidth = 1;
  t.endWidth = 1;
  t.startColor = Color{1, 0, 0, 1};
  t.endColor = Color{1, 0, 0, 1};
  // Move right 0.2 units a frame for 20 frames: from x = -2 to x = 2.
  o.transform().setPosition({-2, 0, 0});
  // Each frame runs before the move, so the first point is taken at x = -2; the extra frame after
  // the loop takes the one at x = 2.
  for (int i = 0; i < 20; ++i) {
    engine_->runFrames(1);
    o.transform().translate({0.2f, 0, 0}, Space::World);
  }
  engine_->runFrames(1);
  // Only the last half second (30 frames) is kept: the whole path here.
  EXPECT_GE(t.positionCount(), 20);
  EXPECT_PIXEL(px(0), py(0), (Color{1, 0, 0, 1}));
  EXPECT_PIXEL(px(-1.5f), py(0), (Color{1, 0, 0, 1}));
  EXPECT_PIXEL(px(0), py(1.2f), kBackground);
  // Standing still, the points age out.
  engine_->runFrames(40);
  EXPECT_LE(t.positionCount(), 1);
  EXPECT_PIXEL(px(-1.5f), py(0), kBackground);
  // Not emitting: no points are taken while it moves.
  t.emitting = false;
  int before = t.positionCount();
  for (int i = 0; i < 5; ++i) {
    o.transform().translate({0.5f, 0, 0}, Space::World);
    engine_->runFrames(1);
  }
  EXPECT_LE(t.positionCount(), before);
}

TEST_F(EffectsTest, LinesRunThroughTheirPointsInWorldOrLocalSpace) {
  auto& o = engine_->createObject("Line");
  o.transform().setPosition({0, 3, 0});
  auto& l = o.addComponent<LineRenderer>();
  // Read as world points, the line runs along y = 0 and then down from the origin, whatever the
  // object's height of 3.
  l.setPositions({{-6, 0, 0}, {0, 0, 0}, {0, -6, 0}});
  l.startWidth = l.endWidth = 0.5f;
  l.startColor = l.endColor = Color{0, 1, 0, 1};
  EXPECT_EQ(l.positionCount(), 3);
  frame();
  EXPECT_PIXEL(px(-3), py(0), (Color{0, 1, 0, 1}));
  EXPECT_PIXEL(px(0), py(-3), (Color{0, 1, 0, 1}));
  EXPECT_PIXEL(px(-3), py(3), kBackground);
  l.useWorldSpace = false;  // now shifted up by the object's 3 units
  frame();
  EXPECT_PIXEL(px(-3), py(3), (Color{0, 1, 0, 1}));
  EXPECT_PIXEL(px(-3), py(0), kBackground);
  l.setPosition(7, {1, 1, 1});  // out of range: ignored
  // Reading out of range gives a zero vector, which looks the same as a point stored at the
  // origin.
  EXPECT_EQ(l.getPosition(7), Vec3{});
}
