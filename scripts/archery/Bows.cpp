/*
 * Runs a bow's cycle of loading, aiming, drawing and releasing, as one template whose traits
 * choose zone, angles, volley size and launch style at compile time. CreateArrow parents a volley
 * to the bow and keeps it in arrow3. A press or the named draw input ends in AimAt, which sets the
 * rotation, length and stringPullout; a release goes to ShootArrow, which turns length into launch
 * speed. arrowShot says that a reload is due, arrowPrepared that a release may shoot. onUpdate
 * draws the string last, so that it shows the frame's final state.
 */
#include "archery/Bows.h"

#include <algorithm>
#include <cmath>

#include "archery/ObjectsPooler.h"
#include "archery/RotateArrow.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/camera_raycast.h"
#include "engine/render/line_renderer.h"

namespace archery {

namespace {

using engine::Object;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

constexpr float kRayLength = 1000;
constexpr float kFullDraw = 3;          // a finger this far from the bow draws it fully
constexpr float kTopSpeed = 25;         // launch speed at full draw
constexpr float kPadDeadZone = 0.25f;   // stick travel below this keeps the last aim
constexpr float kPadTriggerDown = 0.5f; // trigger travel that holds the string
constexpr float kTurnSpeed = 40;        // degrees per second while a turn key is held
constexpr float kTurnLimit = 85;        // the turn keys never aim behind the archer
constexpr float kVolleyGap = 0.1f;      // seconds between the multiple bow's arrows

}  // namespace

// All bounds are strict. At 1280 x 720 the first zone is x < 640 and y > 144; the second ends at
// floor(426.67), so x = 426 is already outside.
bool inAimZone(AimZone zone, Vec2 s, float width, float height) {
  switch (zone) {
    case AimZone::LeftHalfAboveFifth: return s.x < width / 2 && s.y > height / 5;
    case AimZone::LeftThird: return s.x < std::floor(width / 3);
  }
  return false;
}

// A finger 1.5 units away gives 0.5, which launches at 12.5 units per second; beyond 3 units the
// result stays 1.
float drawLength(Vec2 d) { return std::clamp(d.length() / kFullDraw, 0.0f, 1.0f); }

template <class Tr>
template <class T>
void Bow<Tr>::describe(T& t) {
  t.field("bowString", &Bow::bowString)
      .field("ArrowManager", &Bow::ArrowManager)
      .field("stringPull", &Bow::stringPull)
      .field("stringRelease", &Bow::stringRelease)
      .field("arrowSwoosh", &Bow::arrowSwoosh)
      .field("arrows", &Bow::arrows);
  if constexpr (Tr::kLaunch == Launch::FreshBody) t.field("arrowTemplate", &Bow::arrowTemplate);
}

template <class Tr>
int Bow<Tr>::LoadedArrows() const {
  int n = 0;
  for (const auto& h : arrow3)
    if (h.get()) ++n;
  return n;
}

// started_ keeps onEnable from loading until the first volley is made here; otherwise an enable
// before the start would load a volley that this one replaces in arrow3.
template <class Tr>
void Bow<Tr>::onStart() {
  timer = 0;
  CreateArrow();
  arrowStartX = Tr::kArrowStartX;
  stringPullout = stringRestPosition;
  started_ = true;
}

template <class Tr>
void Bow<Tr>::onEnable() {
  // Back on after being switched off: its volley went back to the pool then.
  if (started_ && LoadedArrows() == 0 && !arrowShot) CreateArrow();
}

template <class Tr>
void Bow<Tr>::onDisable() {
  // A volley spread over several frames ends here. If volleyNext_ stayed set, the bow would go on
  // shooting by itself once it is updated again.
  if constexpr (Tr::kStopRoutinesWhenDisabled) {
    stopAllRoutines();
    volleyNext_ = -1;
  }
  int handed = 0;
  for (auto& h : arrow3) {
    if (Object* a = h.get()) {
      HandBack(*a);
      ++handed;
    }
    h.reset();
  }
  // Loading took these arrows off the count, so they are put back: 100 becomes 97 with three
  // loaded, and 100 again here.
  arrows += handed;
  arrowShot = false;
  arrowPrepared = false;
  padDrawing_ = false;
  liveLastFrame_ = false;
  stringPullout = stringRestPosition;
  DrawBowString();
}

template <class Tr>
void Bow<Tr>::HandBack(Object& arrow) {
  if (auto* ra = arrow.getComponent<RotateArrow>()) ra->setBow(nullptr);
  ObjectsPooler* pool = ObjectsPooler::instance;
  if (pool && pool->Owns(arrow)) {
    pool->ReturnToPool(arrow);
  } else {
    // A fresh copy of its own (BowArrow) has no pool to go back to.
    engine().destroy(&arrow);
  }
}

// Null means that no arrow could be had, and CreateArrow then gives up the whole volley. A pooled
// arrow gets a dummy pose, since CreateArrow places it; a fresh copy gets its final place here.
template <class Tr>
Object* Bow<Tr>::TakeArrow() {
  if constexpr (Tr::kLaunch == Launch::FreshBody) {
    engine::Transform& t = transform();
    Object* a = engine().instantiate(arrowTemplate, t.localPosition() + Vec3{1.7f, 0, 0}, t.localRotation());
    if (a) a->setName("Arrow");
    return a;
  } else {
    ObjectsPooler* pool = ObjectsPooler::instance;
    return pool ? pool->InstantiatePooledObject(Tr::kPoolName, {}, Quat::identity()) : nullptr;
  }
}

template <class Tr>
void Bow<Tr>::CreateArrow() {
  stringPullSoundPlayed = stringReleaseSoundPlayed = arrowSwooshSoundPlayed = false;
  if (arrows <= 0) return;
  // The offset used below is not turned with the bow, so the bow is levelled first; on a tilted
  // bow the arrows would sit off its axis.
  transform().setLocalRotation(Quat::identity());
  // The volley is gathered here before arrow3 or the quiver is touched, so a shortage leaves both
  // as they were.
  std::array<Object*, kVolley> got{};
  for (int i = 0; i < kVolley; ++i) {
    got[i] = TakeArrow();
    if (got[i]) continue;
    // Short of arrows: the whole volley waits for the next try.
    for (int k = 0; k < i; ++k) HandBack(*got[k]);
    // Nothing has flown, but the flag makes onUpdate call CreateArrow again once timer is past
    // kReload, and until then a release shoots nothing.
    arrowShot = true;
    return;
  }
  engine::Transform& bt = transform();
  Vec3 bowAngles = bt.eulerAngles();
  for (int i = 0; i < kVolley; ++i) {
    Object& a = *got[i];
    arrow3[i].reset(&a);
    if constexpr (Tr::kLaunch != Launch::FreshBody) {
      a.transform().setLocalScale(bt.localScale());
      a.transform().setLocalPosition(bt.position() + Vec3{-0.55f, 0, 0});
      // With a load angle of -5 and a fan of 5, the three arrows lie at -5, 0 and 5 degrees.
      a.transform().setLocalEulerAngles({bowAngles.x, bowAngles.y, Tr::kLoadAngle + Tr::kLoadFan * static_cast<float>(i)});
    }
    a.transform().setParent(&bt, true);
    if (auto* ra = a.getComponent<RotateArrow>()) ra->setBow(&object());
    arrowShot = false;
    arrowPrepared = false;
    arrows -= 1;
  }
}

// Gives AimAt a point as if a finger were there. With the bow at (0, 0), the aim (1, 0) and a pull
// of 0.5, the point is (-1.5, 0), which AimAt turns back into angle 0 and length 0.5. The input
// subsystem must exist, which holds for the call from ReadNamedInputs.
template <class Tr>
Vec2 Bow<Tr>::PadFinger() const {
  auto* input = engine().template subsystem<engine::Input>();
  Vec2 stick{input->axisRaw(BowInputs::aimX), input->axisRaw(BowInputs::aimY)};
  // A stick beyond the dead zone wins over the turn keys during a draw, because padAim_, which the
  // keys change, is not used then.
  Vec2 aim = stick.length() >= kPadDeadZone ? stick : padAim_;
  // The finger the stick stands for: behind the bow, as far as the draw is
  // pulled (a trigger's travel, or a key's hold growing to a full draw).
  float pull = std::clamp(input->axis(BowInputs::draw), 0.0f, 1.0f);
  Vec3 bp = transform().position();
  return Vec2{bp.x, bp.y} - aim.normalized() * (kFullDraw * pull);
}

template <class Tr>
void Bow<Tr>::PlayOnce(const engine::Asset<engine::AudioClip>& clip, bool& played) {
  if (played) return;
  // The flag is spent even when there is no clip or audio source, and stays set until CreateArrow
  // clears it.
  played = true;
  if (!clip) return;
  if (auto* src = getComponent<engine::AudioSource>()) src->playOneShot(clip);
}

template <class Tr>
void Bow<Tr>::onUpdate() {
  if (volleyNext_ >= 0) {
    volleyWait_ -= time().deltaTime;
    // The small tolerance absorbs rounding left by subtracting frame times, which could otherwise
    // delay an arrow by a frame.
    if (volleyWait_ <= 1e-6f) ShootNext();
  }
  timer += time().deltaTime;
  // timer counts from the release, while arrowShot waits for the last arrow. The multiple bow
  // shoots at about 0, 0.1 and 0.2 s and can load again after 0.25 s. Loading comes before the
  // input, so a new volley can be aimed in the same frame.
  if (timer > Tr::kReload && arrowShot) CreateArrow();

  auto* input = engine().template subsystem<engine::Input>();
  // Frozen (paused, or a page is up): the bow takes no aim.
  if (input && engine().timeScale() > 0) {
    Vec2 screen = input->pointerScreenPosition();
    engine::Camera* cam = MainCamera();
    float w = cam ? cam->pixelWidth() : 1280, h = cam ? cam->pixelHeight() : 720;
    bool claimed = input->pointerClaimed(0);
    if (input->pointerHeld(0) && !claimed && inAimZone(Tr::kZone, screen, w, h)) {
      PlayOnce(stringPull, stringPullSoundPlayed);
      PrepareArrowAt(screen);
    }
    bool released = input->pointerReleased(0) && !claimed;
    // Called in every live frame, even if the pointer was released, because it also keeps the aim
    // and the draw's state up to date.
    if (ReadNamedInputs(*input)) released = true;

    // The zone is tested only while the pointer is held, so a draw begun inside it may be released
    // anywhere on the screen.
    if (released && arrowPrepared) {
      if (LoadedArrows() > 0 && !arrowShot) {
        PlayOnce(stringRelease, stringReleaseSoundPlayed);
        PlayOnce(arrowSwoosh, arrowSwooshSoundPlayed);
        ShootArrow();
        timer = 0;
      } else {
        // Nothing of its own on the string: the release shoots nothing.
        arrowPrepared = false;
        stringPullout = stringRestPosition;
      }
    }
    liveLastFrame_ = true;
  } else {
    // A draw held now was pressed for the page or pause that froze the game,
    // and a draw under way when it froze is given up: neither shoots later.
    if (input && input->axisRaw(BowInputs::draw) >= kPadTriggerDown) drawBlocked_ = true;
    if (padDrawing_) {
      padDrawing_ = false;
      arrowPrepared = false;
      stringPullout = stringRestPosition;
    }
    liveLastFrame_ = false;
  }
  DrawBowString();
}

// Turns the held level of the draw input into a single release: padDrawing_ remembers a draw under
// way, and the first frame without one reports true once.
template <class Tr>
bool Bow<Tr>::ReadNamedInputs(const engine::Input& input) {
  Vec2 stick{input.axisRaw(BowInputs::aimX), input.axisRaw(BowInputs::aimY)};
  if (stick.length() >= kPadDeadZone) padAim_ = stick;
  float turn = input.axisRaw(BowInputs::turn);
  if (turn != 0) {
    float lo = Tr::kClampAngle ? Tr::kMinAngle : -kTurnLimit, hi = Tr::kClampAngle ? Tr::kMaxAngle : kTurnLimit;
    float angle = std::atan2(padAim_.y, padAim_.x) * engine::kRadToDeg;
    // The inner clamp brings a stick aim outside the limits to the edge before the step is added.
    // At 40 degrees per second and a 0.02 s frame, 120 degrees goes to 85 and then down to 84.2,
    // so the key acts at once.
    angle = std::clamp(std::clamp(angle, lo, hi) + turn * kTurnSpeed * time().deltaTime, lo, hi);
    padAim_ = {std::cos(angle * engine::kDegToRad), std::sin(angle * engine::kDegToRad)};
  }
  bool held = input.axisRaw(BowInputs::draw) >= kPadTriggerDown;
  if (!held) {
    drawBlocked_ = false;
  } else if (!liveLastFrame_) {
    // onDisable clears liveLastFrame_ too, so a draw held while this bow is switched on is also
    // ignored until it is let go.
    drawBlocked_ = true;
  }
  if (held && !drawBlocked_) {
    PlayOnce(stringPull, stringPullSoundPlayed);
    if (!arrowShot) AimAt(PadFinger());
    // Set during the reload as well. When CreateArrow loads a volley under a held draw, AimAt
    // pulls it back in that same frame.
    arrowPrepared = true;
    padDrawing_ = true;
    return false;
  }
  if (turn != 0 && !arrowShot) TurnTo(padAim_);
  if (!padDrawing_) return false;
  padDrawing_ = false;
  return true;
}

template <class Tr>
void Bow<Tr>::TurnTo(Vec2 aim) {
  float angle = std::atan2(aim.y, aim.x) * engine::kRadToDeg;
  if constexpr (Tr::kClampAngle) angle = std::clamp(angle, Tr::kMinAngle, Tr::kMaxAngle);
  transform().setEulerAngles({0, 0, angle});
}

template <class Tr>
void Bow<Tr>::PrepareArrow() {
  auto* input = engine().template subsystem<engine::Input>();
  PrepareArrowAt(input ? input->pointerScreenPosition() : Vec2{});
}

template <class Tr>
void Bow<Tr>::PrepareArrowAt(Vec2 screen) {
  auto* physics = engine().template subsystem<engine::Physics3D>();
  engine::Camera* cam = MainCamera();
  // A ray that hits nothing leaves the bow with its last rotation and draw, yet the press still
  // counts as prepared below.
  if (physics && cam && engine::raycastFromCamera(*physics, *cam, screen, kRayLength, rayHit, &mouseRay1) && !arrowShot)
    AimAt({rayHit.point.x, rayHit.point.y});
  arrowPrepared = true;
}

// The shot points from the finger through the bow. With the bow at (0, 0) and the finger at (-1.5,
// -1.5), the angle is 45 degrees, or 30 where the traits clamp it, and length is 2.12 / 3 = 0.71.
template <class Tr>
void Bow<Tr>::AimAt(Vec2 finger) {
  {
    posX = finger.x;
    posY = finger.y;
    Vec3 bp = transform().position();
    Vec2 d{bp.x - posX, bp.y - posY};
    float angle = std::atan2(d.y, d.x) * 57.29578f;
    if constexpr (Tr::kClampAngle) angle = std::clamp(angle, Tr::kMinAngle, Tr::kMaxAngle);
    transform().setEulerAngles({0, 0, angle});
    length = drawLength(d);
    // With length 0 this equals stringRestPosition, and at full draw x is -1.44.
    stringPullout = {-(length + 0.44f), -0.06f, 0};
    for (auto& h : arrow3) {
      if (Object* a = h.get()) {
        Vec3 lp = a->transform().localPosition();
        // Counted from the fixed start and not from the present x, so repeated calls do not add
        // up; the arrow moves back exactly as far as the string.
        lp.x = arrowStartX - length;
        a->transform().setLocalPosition(lp);
      }
    }
  }
}

// The caller has already emptied the arrow's slot in arrow3, so neither onDisable nor a later
// AimAt touches it in flight.
template <class Tr>
void Bow<Tr>::Launch(Object& arrow, Vec3 velocity) {
  arrow.transform().setParent(ArrowManager ? &ArrowManager->transform() : nullptr, true);
  auto* body = arrow.getComponent<engine::Body3D>();
  if (!body) return;
  // This must come before the velocity change, because a kinematic body does not respond to it.
  body->setIsKinematic(false);
  body->addVelocityChange(velocity);
  auto* ra = arrow.getComponent<RotateArrow>();
  if (!ra) return;
  if constexpr (Tr::kAfter == AfterLaunch::Remove) ra->Disable();
}

template <class Tr>
void Bow<Tr>::ShootArrow() {
  Vec3 e = transform().eulerAngles();
  if constexpr (Tr::kLaunch == Launch::Together) {
    for (int i = 0; i < kVolley; ++i) {
      arrowShot = true;
      Object* a = arrow3[i].get();
      arrow3[i].reset();
      if (!a) continue;
      // Centred on the middle arrow: three arrows with a fan of 5 leave at -5, 0 and 5 degrees
      // from the bow's angle, and a single arrow at 0.
      float fan = Tr::kLaunchFan * static_cast<float>(i - (kVolley - 1) / 2);
      Launch(*a, Quat::euler({e.x, e.y, e.z + fan}) * Vec3{length * kTopSpeed, 0, 0});
    }
  } else if constexpr (Tr::kLaunch == Launch::OneAfterAnother) {
    Shoot();
  } else {
    Object* a = arrow3[0].get();
    // The body is added only at launch, so that the loaded arrow simply follows the bow until
    // then.
    if (a && !a->getComponent<engine::Body3D>()) {
      arrowShot = true;
      arrow3[0].reset();
      auto& body = a->addComponent<engine::Body3D>();
      a->transform().setParent(ArrowManager ? &ArrowManager->transform() : nullptr, true);
      body.addVelocityChange(Quat::euler(e) * Vec3{length * kTopSpeed, 0, 0});
    }
  }
  arrowPrepared = false;
  stringPullout = stringRestPosition;
}

// The launch vector is fixed here, so turning or drawing the bow between the arrows does not
// change the rest of the volley.
template <class Tr>
void Bow<Tr>::Shoot() {
  Vec3 e = transform().eulerAngles();
  volleyLaunch_ = Quat::euler(e) * Vec3{length * kTopSpeed, 0, 0};
  volleyNext_ = 0;
  ShootNext();
}

// An empty slot still takes its turn, so the later arrows keep their timing.
template <class Tr>
void Bow<Tr>::ShootNext() {
  if (Object* a = arrow3[volleyNext_].get()) {
    arrow3[volleyNext_].reset();
    Launch(*a, volleyLaunch_);
  }
  if (++volleyNext_ < kVolley) {
    volleyWait_ = kVolleyGap;
  } else {
    volleyNext_ = -1;
    // Set only after the last arrow. Any earlier, CreateArrow could overwrite slots whose arrows
    // have not left yet.
    arrowShot = true;
  }
}

// Keeps the camera found last and looks again only when it is gone or disabled. The result can be
// null, which callers check.
template <class Tr>
engine::Camera* Bow<Tr>::MainCamera() {
  engine::Camera* c = camera_.get();
  if (!c || !c->isActiveAndEnabled()) {
    c = engine::Camera::main(engine());
    camera_.reset(c);
  }
  return c;
}

template <class Tr>
void Bow<Tr>::DrawBowString() {
  if (!bowString) return;
  if (auto* line = bowString->getComponent<engine::LineRenderer>()) line->setPosition(1, stringPullout);
}

// The member functions are defined in this file and the header declares these instances extern, so
// a new kind of bow needs a line here, one there and a registration below.
template class Bow<SingleArrowTraits>;
template class Bow<MultipleArrowTraits>;
template class Bow<TripleArrowTraits>;
template class Bow<BowArrowTraits>;

}  // namespace archery

namespace {
// One line per member of the family, each under its own name.
template <class B>
struct BowRegistration : engine::Registration<B> {
  // Traits that derive from another set must define their own kName, or they would register under
  // the inherited name.
  BowRegistration() : engine::Registration<B>(B::Traits::kName, [](auto& t) { B::describe(t); }) {}
};
BowRegistration<SingleArrow> singleReg;
BowRegistration<MultipleArrow> multipleReg;
BowRegistration<TripleArrow> tripleReg;
BowRegistration<BowArrow> bowArrowReg;
}  // namespace
