// Particle effects: particles emitted at a rate (and in bursts) from a circle
// around the object, flying out within a spread angle, falling with gravity,
// shrinking or growing and changing colour over their life. Random draws go
// through engine::Random, so a seeded headless run repeats exactly.
//
// Playing: play() starts emitting; stop() stops emitting (live particles fly
// on) or, with clear, removes them too. A system that is not looping stops
// emitting after `duration` and stops playing once its last particle has died.
#pragma once

#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

class ParticleSystem : public Renderer {
public:
  // Main settings
  float duration = 5;
  bool looping = true;
  bool playOnAwake = true;
  float startLifetime = 1, startLifetimeMax = -1;  // a max of -1: always startLifetime
  float startSpeed = 3, startSpeedMax = -1;
  float startSize = 0.2f, startSizeMax = -1;
  float endSizeFactor = 1;  // size at death relative to the start size
  Color startColor = Color::white();
  Color endColor = Color::white();  // colour over life: startColor at birth to endColor at death
  float gravityModifier = 0;        // times the world gravity (9.81 down)
  int maxParticles = 1000;
  bool worldSpace = true;           // false: particles move with the object
  // Emission
  bool emissionEnabled = true;
  float rateOverTime = 10;  // particles per second
  int burstCount = 0;       // particles emitted at once when playing starts
  // Shape
  float shapeRadius = 0;    // emitted from a disc of this radius
  float spreadAngle = 25;   // degrees either side of the direction
  Vec2 direction{0, 1};     // in the object's space
  Asset<Sprite> sprite;     // drawn per particle; circles when empty

  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 0.2f;
  };

  void play();
  void stop(bool clearParticles = false);
  void clear();
  void pause() { paused_ = true; }
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitting_; }
  bool isPaused() const { return paused_; }
  bool isAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  void emit(int count);
  void setEmissionEnabled(bool on) { emissionEnabled = on; }
  // Advances the effect (the frame calls it with the scaled frame time).
  void simulate(float dt);

  void onEnable() override;
  void onUpdate() override;
  void draw(const WorldView& view) override;

private:
  void spawn();
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  bool paused_ = false;
  float elapsed_ = 0;
  float emitDebt_ = 0;
};

}  // namespace engine
