// The riding level through our 2D physics layer against the same vehicle and
// terrain in a bare Box2D world: Level21Final is loaded headless, its car set
// going on full gas, and its physics world copied body for body, fixture for
// fixture and joint for joint, in the order they were made, into a world of
// its own with the same settings, step and iterations.
//
// The two are stepped in turn within one run, the one going first changing
// every step, so both see the same machine state and neither always gets the
// warm caches. Every step of both is timed; the run reports the mean, median
// and 90th percentile step of each and the ratio of each (goal: at most 1.1).
//
// Before timing anything the run checks that the two really simulate the
// same: the same bodies, fixtures, joints and motors, and after the ride the
// car of each about as far along. A copy that drifted into another ride (one
// car stuck at the ramp) would compare different work, so it stops the run.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    car_ = engine_->find("Car");
    for (auto* j : car_->getComponents<engine::WheelJoint2D>()) j->setMotor({-720, j->motor().maxMotorTorque});
    physics_->syncTransforms();
  }
  void step() { physics_->fixedStep(kDt); }
  b2World& world() { return physics_->nativeWorld(); }
  int velocityIterations() const { return physics_->velocityIterations; }
  int positionIterations() const { return physics_->positionIterations; }
  b2Body* carBody() { return car_->getComponent<engine::Body2D>()->nativeBody(); }

private:
  std::unique_ptr<engine::Engine> engine_;
  engine::Physics2D* physics_ = nullptr;
  engine::Object* car_ = nullptr;
};

template <class T>
std::vector<T*> inMadeOrder(T* first) {
  std::vector<T*> v;
  for (T* x = first; x; x = x->GetNext()) v.push_back(x);
  std::reverse(v.begin(), v.end());  // Box2D puts each new one first
  return v;
}

// A bare Box2D copy of a world as it stands.
class BareRide {
public:
  BareRide(b2World& from, int velocityIterations, int positionIterations)
      : world_(from.GetGravity()), velocityIterations_(velocityIterations), positionIterations_(positionIterations) {
    world_.SetAllowSleeping(from.GetAllowSleeping());
    world_.SetWarmStarting(from.GetWarmStarting());
    world_.SetContinuousPhysics(from.GetContinuousPhysics());
    world_.SetSubStepping(from.GetSubStepping());
    for (b2Body* b : inMadeOrder(from.GetBodyList())) {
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
      def.bullet = b->IsBullet();
      def.allowSleep = b->IsSleepingAllowed();
      def.awake = b->IsAwake();
      def.enabled = b->IsEnabled();
      b2Body* copy = world_.CreateBody(&def);
      for (b2Fixture* f : inMadeOrder(b->GetFixtureList())) {
        b2FixtureDef fd;
        fd.shape = f->GetShape();
        fd.friction = f->GetFriction();
        fd.restitution = f->GetRestitution();
        fd.restitutionThreshold = f->GetRestitutionThreshold();
        fd.density = f->GetDensity();
        fd.isSensor = f->IsSensor();
        fd.filter = f->GetFilterData();
        copy->CreateFixture(&fd);
      }
      b2MassData mass;
      b->GetMassData(&mass);
      if (def.type == b2_dynamicBody) copy->SetMassData(&mass);
      twin_[b] = copy;
    }
    for (b2Joint* j : inMadeOrder(from.GetJointList())) {
      if (j->GetType() != e_wheelJoint) {
        problem_ = "a joint other than a wheel joint is not copied";
        continue;
      }
      auto* w = static_cast<b2WheelJoint*>(j);
      b2WheelJointDef def;
      def.bodyA = twin_[w->GetBodyA()];
      def.bodyB = twin_[w->GetBodyB()];
      def.localAnchorA = w->GetLocalAnchorA();
      def.localAnchorB = w->GetLocalAnchorB();
      def.localAxisA = w->GetLocalAxisA();
      def.enableLimit = w->IsLimitEnabled();
      def.lowerTranslation = w->GetLowerLimit();
      def.upperTranslation = w->GetUpperLimit();
      def.enableMotor = w->IsMotorEnabled();
      def.motorSpeed = w->GetMotorSpeed();
      def.maxMotorTorque = w->GetMaxMotorTorque();
      def.stiffness = w->GetStiffness();
      def.damping = w->GetDamping();
      def.collideConnected = w->GetCollideConnected();
      world_.CreateJoint(&def);
    }
  }
  void step() { world_.Step(kDt, velocityIterations_, positionIterations_); }
  b2World& world() { return world_; }
  b2Body* twin(b2Body* b) { return twin_.at(b); }
  // Why the copy is not the same world, or empty.
  const std::string& problem() const { return problem_; }

private:
  b2World world_;
  int velocityIterations_, positionIterations_;
  std::map<const b2Body*, b2Body*> twin_;
  std::string problem_;
};

int fixtureCount(b2World& w) {
  int n = 0;
  for (b2Body* b = w.GetBodyList(); b; b = b->GetNext())
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++n;
  return n;
}

struct Stats {
  double mean, median, p90;
};

Stats statsOf(std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  auto at = [&](double q) {
    auto k = static_cast<long>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + k, v.end());
    return v[static_cast<size_t>(k)];
  };
  double median = at(0.5), p90 = at(0.9);
  return {sum / static_cast<double>(v.size()), median, p90};
}

void BM_RideInterleaved(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  double ourTravel = 0, bareTravel = 0;
  int bodies = 0;
  std::vector<double> bareSteps, ourSteps;
  bareSteps.reserve(static_cast<size_t>(kSteps) * static_cast<size_t>(state.max_iterations));
  ourSteps.reserve(bareSteps.capacity());
  for (auto _ : state) {
    state.PauseTiming();
    OurRide o;
    BareRide b(o.world(), o.velocityIterations(), o.positionIterations());
    std::string problem = b.problem();
    if (b.world().GetBodyCount() != o.world().GetBodyCount() || b.world().GetJointCount() != o.world().GetJointCount() ||
        fixtureCount(b.world()) != fixtureCount(o.world()))
      problem = "the copy has other bodies, fixtures or joints";
    if (!problem.empty()) {
      state.SkipWithError(problem.c_str());
      break;
    }
    bodies = b.world().GetBodyCount();
    b2Body* ourCar = o.carBody();
    b2Body* bareCar = b.twin(ourCar);
    float x0 = ourCar->GetPosition().x;
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) {
      double b1, o1;
      if (i % 2 == 0) {
        auto t0 = Clock::now();
        b.step();
        auto t1 = Clock::now();
        o.step();
        auto t2 = Clock::now();
        b1 = std::chrono::duration<double, std::micro>(t1 - t0).count();
        o1 = std::chrono::duration<double, std::micro>(t2 - t1).count();
      } else {
        auto t0 = Clock::now();
        o.step();
        auto t1 = Clock::now();
        b.step();
        auto t2 = Clock::now();
        o1 = std::chrono::duration<double, std::micro>(t1 - t0).count();
        b1 = std::chrono::duration<double, std::micro>(t2 - t1).count();
      }
      bareSteps.push_back(b1);
      ourSteps.push_back(o1);
    }
    ourTravel = ourCar->GetPosition().x - x0;
    bareTravel = bareCar->GetPosition().x - x0;
    state.PauseTiming();
    // Both cars must have ridden the same course, or the two did different work.
    if (std::fabs(ourTravel - bareTravel) > 0.05 * std::max(std::fabs(ourTravel), 1.0)) {
      state.SkipWithError("the bare copy rode another course than the level");
      break;
    }
    state.ResumeTiming();
  }
  if (bareSteps.empty()) return;
  Stats bare = statsOf(bareSteps), ours = statsOf(ourSteps);
  state.counters["bodies"] = bodies;
  state.counters["metres_ours"] = ourTravel;
  state.counters["metres_bare"] = bareTravel;
  state.counters["bare_us_mean"] = bare.mean;
  state.counters["ours_us_mean"] = ours.mean;
  state.counters["mean_ratio"] = ours.mean / bare.mean;
  state.counters["bare_us_median"] = bare.median;
  state.counters["ours_us_median"] = ours.median;
  state.counters["median_ratio"] = ours.median / bare.median;
  state.counters["bare_us_p90"] = bare.p90;
  state.counters["ours_us_p90"] = ours.p90;
  state.counters["p90_ratio"] = ours.p90 / bare.p90;
}
BENCHMARK(BM_RideInterleaved)->Iterations(30)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace
