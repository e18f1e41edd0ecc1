// The riding level through our 2D physics layer against the same vehicle and
// terrain in a bare Box2D world: Level21Final is loaded headless, its car set
// going on full gas, and its physics world copied body for body, fixture for
// fixture and joint for joint into a world of its own. Both are stepped in
// turn within one run, so both see the same machine state; the run reports
// their mean per-step times and the ratio (goal: at most 1.1), and, less
// swayed by a busy machine taking the processor away mid-step, the median
// step of each and the ratio of the medians.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/physics2d.h"
#include "engine/platform/desktop.h"

namespace {

constexpr int kSteps = 600;  // 12 s of riding: the hills, the ramp and the gap
constexpr float kDt = 0.02f;

// The level as the game runs it, with both wheels driven.
class OurRide {
public:
  OurRide() {
    engine::EngineOptions o;
    o.headless = true;
    o.echoLog = false;
    engine_ = std::make_unique<engine::Engine>(o);
    engine_->loadScene("Level21Final");
    for (int i = 0; i < 3; ++i) engine::runOneFrame(*engine_, 1.0f / 60.0f);
    physics_ = engine_->subsystem<engine::Physics2D>();
    engine::Object* car = engine_->find("Car");
    for (auto* j : car->getComponents<engine::WheelJoint2D>()) j->setMotor({-720, j->motor().maxMotorTorque});
    physics_->syncTransforms();
  }
  void step() { physics_->fixedStep(kDt); }
  b2World& world() { return physics_->nativeWorld(); }
  float carX() { return engine_->find("Car")->transform().position().x; }

private:
  std::unique_ptr<engine::Engine> engine_;
  engine::Physics2D* physics_ = nullptr;
};

// A bare Box2D copy of a world as it stands.
class BareRide {
public:
  explicit BareRide(b2World& from) : world_(from.GetGravity()) {
    std::map<const b2Body*, b2Body*> twin;
    for (b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
      b2BodyDef def;
      def.type = b->GetType();
      def.position = b->GetPosition();
      def.angle = b->GetAngle();
      def.linearVelocity = b->GetLinearVelocity();
      def.angularVelocity = b->GetAngularVelocity();
      def.linearDamping = b->GetLinearDamping();
      def.angularDamping = b->GetAngularDamping();
      def.gravityScale = b->GetGravityScale();
      def.fixedRotation = b->IsFixedRotation();
      def.enabled = b->IsEnabled();
      b2Body* copy = world_.CreateBody(&def);
      for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        b2FixtureDef fd;
        fd.shape = f->GetShape();
        fd.friction = f->GetFriction();
        fd.restitution = f->GetRestitution();
        fd.density = f->GetDensity();
        fd.isSensor = f->IsSensor();
        fd.filter = f->GetFilterData();
        copy->CreateFixture(&fd);
      }
      b2MassData mass;
      b->GetMassData(&mass);
      if (def.type == b2_dynamicBody) copy->SetMassData(&mass);
      twin[b] = copy;
    }
    for (b2Joint* j = from.GetJointList(); j; j = j->GetNext()) {
      if (j->GetType() != e_wheelJoint) continue;
      auto* w = static_cast<b2WheelJoint*>(j);
      b2WheelJointDef def;
      def.bodyA = twin[w->GetBodyA()];
      def.bodyB = twin[w->GetBodyB()];
      def.localAnchorA = w->GetLocalAnchorA();
      def.localAnchorB = w->GetLocalAnchorB();
      def.localAxisA = w->GetLocalAxisA();
      def.enableMotor = w->IsMotorEnabled();
      def.motorSpeed = w->GetMotorSpeed();
      def.maxMotorTorque = w->GetMaxMotorTorque();
      def.stiffness = w->GetStiffness();
      def.damping = w->GetDamping();
      def.collideConnected = w->GetCollideConnected();
      world_.CreateJoint(&def);
    }
  }
  void step() { world_.Step(kDt, 8, 3); }
  int bodies() const { return world_.GetBodyCount(); }

private:
  b2World world_;
};

void BM_RideInterleaved(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  double bare = 0, ours = 0, travelled = 0;
  int bodies = 0;
  std::vector<double> bareSteps, ourSteps;
  for (auto _ : state) {
    state.PauseTiming();
    OurRide o;
    BareRide b(o.world());
    bodies = b.bodies();
    float x0 = o.carX();
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) {
      auto t0 = Clock::now();
      b.step();
      auto t1 = Clock::now();
      o.step();
      auto t2 = Clock::now();
      double b1 = std::chrono::duration<double, std::micro>(t1 - t0).count();
      double o1 = std::chrono::duration<double, std::micro>(t2 - t1).count();
      bare += b1;
      ours += o1;
      bareSteps.push_back(b1);
      ourSteps.push_back(o1);
    }
    travelled = o.carX() - x0;
  }
  double steps = static_cast<double>(state.iterations()) * kSteps;
  state.counters["bodies"] = bodies;
  state.counters["metres_driven"] = travelled;
  state.counters["bare_us_per_step"] = bare / steps;
  state.counters["ours_us_per_step"] = ours / steps;
  state.counters["ratio"] = ours / bare;
  auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  double bareMedian = median(bareSteps), ourMedian = median(ourSteps);
  state.counters["bare_us_median"] = bareMedian;
  state.counters["ours_us_median"] = ourMedian;
  state.counters["median_ratio"] = ourMedian / bareMedian;
}
BENCHMARK(BM_RideInterleaved)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
