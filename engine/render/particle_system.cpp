/*
 * Emits, moves and draws short-lived particles. A call to play() resets the clock and may release
 * a burst; after that, the frame update runs simulate(), which ages and moves the live particles,
 * drops the dead ones, and then spawns new ones for the time that passed. What simulate() leaves
 * in particles_ is what draw() paints. Positions are in world or object space depending on
 * worldSpace, and spawn() and draw() must agree on which.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/render/painter.h"

namespace engine {

namespace {

const Registration<ParticleSystem> kParticleSystemReg("ParticleSystem", [](auto& t) {
  describeRenderer(t);
  t.field("duration", &ParticleSystem::duration)
      .field("looping", &ParticleSystem::looping)
      .field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("startLifetime", &ParticleSystem::startLifetime)
      .field("startLifetimeMax", &ParticleSystem::startLifetimeMax)
      .field("startSpeed", &ParticleSystem::startSpeed)
      .field("startSpeedMax", &ParticleSystem::startSpeedMax)
      .field("startSize", &ParticleSystem::startSize)
      .field("startSizeMax", &ParticleSystem::startSizeMax)
      .field("endSizeFactor", &ParticleSystem::endSizeFactor)
      .field("startColor", &ParticleSystem::startColor)
      .field("endColor", &ParticleSystem::endColor)
      .field("gravityModifier", &ParticleSystem::gravityModifier)
      .field("maxParticles", &ParticleSystem::maxParticles)
      .field("worldSpace", &ParticleSystem::worldSpace)
      .field("emissionEnabled", &ParticleSystem::emissionEnabled)
      .field("rateOverTime", &ParticleSystem::rateOverTime)
      .field("burstCount", &ParticleSystem::burstCount)
      .field("shapeRadius", &ParticleSystem::shapeRadius)
      .field("spreadAngle", &ParticleSystem::spreadAngle)
      .field("direction", &ParticleSystem::direction)
      .field("sprite", &ParticleSystem::sprite)
      .op("Play", &ParticleSystem::play)
      .op("Stop", &ParticleSystem::stop)
      .op("Clear", &ParticleSystem::clear)
      .validate([](ParticleSystem& p, BindContext& ctx) {
        // Written as a negated comparison so that NaN is rejected along with zero and negative
        // values.
        if (!(p.duration > 0)) ctx.error("duration must be above 0");
        if (!(p.startLifetime > 0)) ctx.error("startLifetime must be above 0");
        if (p.rateOverTime < 0) ctx.error("rateOverTime must not be negative");
        if (p.maxParticles < 0) ctx.error("maxParticles must not be negative");
      });
});

constexpr float kGravity = 9.81f;

// A negative hi means a fixed value: pick(3, -1) gives 3 without using up a random draw, while
// pick(3, 5) draws from that range.
float pick(float lo, float hi) { return hi < 0 ? lo : Random::range(lo, hi); }

}  // namespace

void ParticleSystem::play() {
  // Cleared before the early return, so play() on a paused effect resumes it without restarting
  // the clock or repeating the burst.
  paused_ = false;
  if (playing_) return;
  playing_ = true;
  emitting_ = true;
  elapsed_ = 0;
  emitDebt_ = 0;
  if (burstCount > 0) emit(burstCount);
}

void ParticleSystem::stop(bool clearParticles) {
  playing_ = false;
  emitting_ = false;
  paused_ = false;
  if (clearParticles) particles_.clear();
}

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::emit(int count) {
  // The size is checked again on each turn, so with 990 live particles and a maximum of 1000,
  // emit(20) adds 10 and drops the rest.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) spawn();
}

void ParticleSystem::spawn() {
  Particle p;
  float angle = Random::range(-spreadAngle, spreadAngle) * kDegToRad;
  Vec2 d = direction.normalized();
  // A zero direction cannot be turned by the spread angle, so it becomes straight up.
  if (d.length() == 0) d = {0, 1};
  // Turns d anticlockwise by angle: (0, 1) turned by 90 degrees gives (-1, 0).
  Vec2 dir{d.x * std::cos(angle) - d.y * std::sin(angle), d.x * std::sin(angle) + d.y * std::cos(angle)};
  float speed = pick(startSpeed, startSpeedMax);
  Vec3 offset;
  if (shapeRadius > 0) {
    // The square root spreads particles evenly over the disc: half the radius encloses a quarter
    // of the area, and a draw of 0.25 lands exactly there. Without it they would crowd the centre.
    float a = Random::range(0.0f, 2 * kPi), r = shapeRadius * std::sqrt(Random::value());
    offset = {std::cos(a) * r, std::sin(a) * r, 0};
  }
  // The floor keeps the division by lifetime in draw() away from zero.
  p.lifetime = std::max(pick(startLifetime, startLifetimeMax), 1e-3f);
  p.size = pick(startSize, startSizeMax);
  // World-space particles take the object's position and rotation once, here; the others stay in
  // object space and get them in draw().
  if (worldSpace) {
    Quat rot = transform().rotation();
    p.position = transform().position() + rot * offset;
    p.velocity = rot * Vec3{dir.x * speed, dir.y * speed, 0};
  } else {
    p.position = offset;
    p.velocity = {dir.x * speed, dir.y * speed, 0};
  }
  particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
  if (paused_ || dt <= 0) return;
  // Survivors are packed to the front of the same vector. Since kept never passes i, no unread
  // particle is overwritten and the order is kept.
  size_t kept = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity.y -= kGravity * gravityModifier * dt;
    p.position += p.velocity * dt;
    particles_[kept++] = p;
  }
  particles_.resize(kept);
  if (emitting_) {
    float step = dt;
    // The last step is cut to what is left of duration: with duration 5, elapsed 4.9 and dt 0.25,
    // only 0.1 seconds' worth is emitted.
    if (!looping && elapsed_ + dt >= duration) {
      step = std::max(duration - elapsed_, 0.0f);
      emitting_ = false;
    }
    elapsed_ += dt;
    if (emissionEnabled && rateOverTime > 0) {
      // Fractions of a particle carry over between frames. At 10 per second and 0.016 s a frame,
      // 0.16 is added each time; the seventh frame reaches 1.12, emits one and keeps 0.12.
      emitDebt_ += rateOverTime * step;
      int n = static_cast<int>(emitDebt_);
      emitDebt_ -= static_cast<float>(n);
      emit(n);
    }
  }
  // Checked after emission, so particles born in the final step still keep the effect playing.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::onEnable() {
  if (playOnAwake) play();
}

void ParticleSystem::onUpdate() { simulate(time().deltaTime); }

void ParticleSystem::draw(const WorldView& view) {
  if (particles_.empty()) return;
  Vec3 origin;
  Quat rot;
  if (!worldSpace) {
    origin = transform().position();
    rot = transform().rotation();
  }
  float ppu = view.pixelsPerUnit(transform().position());
  for (const Particle& p : particles_) {
    float f = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    Color c = Color::lerp(startColor, endColor, f);
    // Size runs linearly from the start size to endSizeFactor times it: 0.2 units with a factor of
    // 0.5 is 0.15 units at half life, or 15 pixels at 100 pixels per unit.
    float size = p.size * (1 + (endSizeFactor - 1) * f) * ppu;
    Vec2 at = view.toPixel(worldSpace ? p.position : origin + rot * p.position);
    if (sprite) view.painter.drawSprite(*sprite.get(), {at.x - size / 2, at.y - size / 2, size, size}, c);
    else view.painter.fillCircle(at, size / 2, c);
  }
}

}  // namespace engine
