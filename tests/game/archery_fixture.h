// A small archery range built in code on the shipped arrow and target
// templates: a perspective camera looking along +z, a wall behind the
// arrows' plane for the aiming ray, the pool, the arrows' parent and bows
// made on request; presses and drags go through the input subsystem.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archery/Bows.h"
#include "archery/ObjectsPooler.h"
#include "archery/RotateArrow.h"
#include "archery/Target.h"
#include "archery/TargetSpawner.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/physics3d.h"
#include "engine/platform/desktop.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"

namespace archery_test {

namespace fs = std::filesystem;
using engine::Object;
using engine::Vec2;
using engine::Vec3;

inline const fs::path kContent = fs::path(GAME_SOURCE_DIR) / "content";
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kWallZ = 0.6f;

class RangeFixture : public ::testing::Test {
protected:
  RangeFixture() {
    engine::Log::clear();
    engine::Log::setEcho(false);
    ObjectsPooler::instance = nullptr;
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{kContent, true, false});
    Object& cam = eng().createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    auto& c = cam.addComponent<engine::Camera>();
    c.orthographic = false;
    c.fieldOfView = 45;
    Object& wall = eng().createObject("AimWall");
    wall.transform().setPosition({0, 0, kWallZ + 0.5f});
    wall.addComponent<engine::BoxCollider3D>().setSize({200, 100, 1});
    arrowsParent = &eng().createObject("Arrows");
  }
  ~RangeFixture() override {
    eng_.reset();
    ObjectsPooler::instance = nullptr;
    engine::Log::setEcho(true);
  }

  engine::Engine& eng() { return *eng_; }
  engine::Input& input() { return *eng().subsystem<engine::Input>(); }
  engine::Camera& camera() { return *engine::Camera::main(eng()); }

  // The pool, its entries set before it is created (as a scene gives them).
  ObjectsPooler& makePool(std::vector<PoolEntry> entries) {
    Object& o = eng().createObject("Pool");
    o.setActive(false);
    auto& p = o.addComponent<ObjectsPooler>();
    p.SetEntries(std::move(entries));
    o.setActive(true);
    return p;
  }
  ObjectsPooler& makeArrowPool(int arrows = 12, bool grow = false, int targets = 4) {
    return makePool({{{"Arrow"}, arrows, grow}, {{"Mavla Arrow"}, arrows, grow}, {{"Target"}, targets, grow}});
  }

  template <class B>
  B& makeBow(Vec3 at = {-4, 0, 0}, int quiver = 100) {
    Object& o = eng().createObject("Bow");
    o.transform().setPosition(at);
    Object& s = eng().createObject("String", &o);
    auto& line = s.addComponent<engine::LineRenderer>();
    line.useWorldSpace = false;
    line.positions = {{-0.4f, 1, 0}, {-0.44f, -0.06f, 0}, {-0.4f, -1, 0}};
    o.setActive(false);
    auto& b = o.addComponent<B>();
    b.bowString.reset(&s);
    b.ArrowManager.reset(arrowsParent);
    b.arrows = quiver;
    if constexpr (std::is_same_v<B, BowArrow>) b.arrowTemplate = {"BowArrowShaft"};
    o.setActive(true);
    return b;
  }

  // A target from the pool hanging at `at`.
  Object* hangTarget(Vec3 at) {
    Object* t = ObjectsPooler::instance->InstantiatePooledObject("Target", at, engine::Quat::identity());
    return t;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine::runOneFrame(eng(), kFrame);
  }
  void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }

  // Window pixels (top-left origin) of a world point on the aiming wall.
  Vec2 pixelOf(Vec2 world) {
    Vec3 s = camera().worldToScreenPoint({world.x, world.y, kWallZ});
    return {s.x, 720 - s.y};
  }
  // Presses at a window pixel, holds for a few frames and lets go.
  void pressAndRelease(Vec2 px, int hold = 3) {
    input().pressPointer(px);
    frames(hold);
    input().releasePointer();
    frames(1);
  }
  // Draws with the finger at a world point (on the wall) and lets go.
  void shootFrom(Vec2 fingerWorld, int hold = 3) { pressAndRelease(pixelOf(fingerWorld), hold); }

  std::vector<Object*> poolCopies(const std::string& name) {
    std::vector<Object*> out;
    for (Object* o : ObjectsPooler::instance->PooledObjects())
      if (o->name() == name + "(Clone)") out.push_back(o);
    return out;
  }
  int inUse(const std::string& name) {
    int n = 0;
    for (Object* o : poolCopies(name)) n += o->activeInHierarchy() ? 1 : 0;
    return n;
  }
  std::vector<Object*> flying() {
    std::vector<Object*> out;
    for (auto& ch : arrowsParent->children())
      if (ch->activeInHierarchy()) out.push_back(ch.get());
    return out;
  }

  std::unique_ptr<engine::Engine> eng_;
  Object* arrowsParent = nullptr;
};

}  // namespace archery_test
