/*
 * Shifts its object each frame by the gap between the target and the world point now shown at the
 * viewport spot given by the traits. The four followers share one template, instantiated here
 * because the header declares them extern.
 */
#include "presentation/CameraController.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/render/camera.h"
#include "presentation/SmoothDamp.h"

template <class Traits>
engine::Camera* ViewportFollower<Traits>::viewCamera() const {
  if (auto* own = getComponent<engine::Camera>()) return own;
  return engine::Camera::main(engine());
}

template <class Traits>
void ViewportFollower<Traits>::onUpdate() {
  if (!target) return;
  engine::Camera* cam = viewCamera();
  if (!cam) return;
  engine::Vec3 targetPos = target->position();
  // The spot is read at the target's own depth, since under perspective another depth would give a
  // different world point.
  float depth = cam->worldToViewportPoint(targetPos).z;
  engine::Vec3 shown = cam->viewportToWorldPoint({Traits::viewportX, Traits::viewportY, depth});
  engine::Vec3 here = transform().position();
  // With the target at x 12 and the spot showing x 10, an object at x 3 goes to x 5.
  engine::Vec3 destination = here + (targetPos - shown);
  // Tests whether the traits declare holdsColumn, not its value, so declaring it false would still
  // hold x.
  if constexpr (requires { Traits::holdsColumn; }) destination.x = here.x;
  // A smoothing time of 0 lands on the destination in one frame; with a frame
  // time of 0 (a paused game) the camera stays where it is.
  transform().setPosition(presentation::smoothDamp(here, destination, velocity, 0.0f, time().deltaTime));
}

template class ViewportFollower<CameraControllerTraits>;
template class ViewportFollower<CameraControllerkidsTraits>;
template class ViewportFollower<CameraControllermavlaTraits>;
template class ViewportFollower<CameraControllerUpTraits>;

namespace {

template <class T>
engine::Registration<T> registerFollower() {
  return engine::Registration<T>(T::Traits::name, [](auto& t) { t.field("target", &T::target); });
}

engine::Registration<CameraController> regMain = registerFollower<CameraController>();
engine::Registration<CameraControllerkids> regKids = registerFollower<CameraControllerkids>();
engine::Registration<CameraControllermavla> regMavla = registerFollower<CameraControllermavla>();
engine::Registration<CameraControllerUp> regUp = registerFollower<CameraControllerUp>();

}  // namespace
