// The four bows of the archery range, one design over a table of values:
// dragging in the bow's aiming zone turns it away from the finger and draws
// the string and the loaded arrows back; releasing shoots them at up to 25
// units per second; a new volley is loaded after the reload pause until the
// quiver is empty. Each member is its own named component.
//
// Beyond the plain design, a bow only ever moves arrows it loaded itself and
// has not shot yet: a release with nothing loaded (during the reload pause,
// or with the quiver empty) launches nothing, a volley is loaded whole or not
// at all when the pool runs short, and a bow switched off hands its loaded
// arrows back to the pool (and to its quiver). Presses that the UI took, and
// any input while the game is frozen, leave the bow alone. The gamepad and the
// keyboard aim too, through named inputs the player can rebind: the stick
// points the shot, the turn keys (or the d-pad) raise and lower it, and the
// draw (the right trigger, or a key or button held) pulls the string and
// looses the arrows when let go.
#pragma once

#include <array>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/physics/physics3d.h"
#include "engine/render/camera.h"

namespace archery {

// Where a press aims the bow.
enum class AimZone {
  LeftHalfAboveFifth,  // x below half the width, y above a fifth of the height
  LeftThird,           // x below the width divided by 3 (whole pixels), any height
};
// How a loaded volley leaves the bow.
enum class Launch {
  Together,         // every arrow at once, fanned by `launchFan` degrees
  OneAfterAnother,  // 0.1 s apart, all along the first arrow's launch vector
  FreshBody,        // the arrow gets its rigid body as it leaves
};
// What each launched arrow is told: to go back to the pool after its time, or nothing.
enum class AfterLaunch { Remove, Nothing };

// The named inputs of content/input.json the bows read.
struct BowInputs {
  static constexpr const char* aimX = "BowAimX";  // stick: where the shot points
  static constexpr const char* aimY = "BowAimY";
  static constexpr const char* turn = "BowTurn";  // keys: raise (+) or lower (-) the aim
  static constexpr const char* draw = "BowDraw";  // held: the string is pulled, this far
};

// Whether a screen point (pixels, origin bottom-left) lies in a zone.
bool inAimZone(AimZone zone, engine::Vec2 screen, float width, float height);
// The draw strength for a finger `d` away from the bow: |d| / 3, clamped to 0..1.
float drawLength(engine::Vec2 d);

struct SingleArrowTraits {
  static constexpr const char* kName = "SingleArrow";
  static constexpr int kVolley = 1;
  static constexpr const char* kPoolName = "Mavla Arrow";
  static constexpr float kLoadAngle = -30, kLoadFan = 0;
  static constexpr float kLaunchFan = 0;
  static constexpr float kArrowStartX = -0.55f;
  static constexpr AimZone kZone = AimZone::LeftHalfAboveFifth;
  static constexpr bool kClampAngle = true;
  static constexpr float kMinAngle = -60, kMaxAngle = 30;
  static constexpr Launch kLaunch = Launch::Together;
  static constexpr AfterLaunch kAfter = AfterLaunch::Remove;
  static constexpr float kReload = 0.25f;
  static constexpr bool kStopRoutinesWhenDisabled = false;
};

struct MultipleArrowTraits : SingleArrowTraits {
  static constexpr const char* kName = "MultipleArrow";
  static constexpr int kVolley = 3;
  static constexpr const char* kPoolName = "Arrow";
  static constexpr float kLoadAngle = 0;
  static constexpr bool kClampAngle = false;
  static constexpr Launch kLaunch = Launch::OneAfterAnother;
  static constexpr bool kStopRoutinesWhenDisabled = true;
};

struct TripleArrowTraits : SingleArrowTraits {
  static constexpr const char* kName = "TripleArrow";
  static constexpr int kVolley = 3;
  static constexpr const char* kPoolName = "Arrow";
  static constexpr float kLoadAngle = -5, kLoadFan = 5;
  static constexpr float kLaunchFan = 5;
  static constexpr bool kClampAngle = false;
};

struct BowArrowTraits : SingleArrowTraits {
  static constexpr const char* kName = "BowArrow";
  static constexpr const char* kPoolName = nullptr;  // a fresh copy of arrowTemplate each time
  static constexpr float kLoadAngle = 0;
  static constexpr float kArrowStartX = 0.7f;
  static constexpr AimZone kZone = AimZone::LeftThird;
  static constexpr bool kClampAngle = false;
  static constexpr Launch kLaunch = Launch::FreshBody;
  static constexpr AfterLaunch kAfter = AfterLaunch::Nothing;
  static constexpr float kReload = 1.0f;
};

template <class Tr_>
class Bow : public engine::Component {
public:
  using Traits = Tr_;
  static constexpr int kVolley = Traits::kVolley;

  engine::Handle<engine::Object> bowString;
  engine::Handle<engine::Object> ArrowManager;
  engine::Asset<engine::AudioClip> stringPull, stringRelease, arrowSwoosh;
  int arrows = 100;
  engine::TemplateRef arrowTemplate;  // BowArrow only

  void CreateArrow();
  void PrepareArrow();
  void ShootArrow();
  void DrawBowString();

  // ---- read by the range and the tests
  bool ArrowShot() const { return arrowShot; }
  bool ArrowPrepared() const { return arrowPrepared; }
  float Length() const { return length; }
  float Timer() const { return timer; }
  engine::Vec3 StringPullout() const { return stringPullout; }
  // Arrows on the bow now, loaded and not yet launched.
  int LoadedArrows() const;
  engine::Object* LoadedArrow(int i) const { return i >= 0 && i < kVolley ? arrow3[i].get() : nullptr; }
  // Aims at a screen point as a press there would (tests, the gamepad).
  void PrepareArrowAt(engine::Vec2 screen);

  void onStart() override;
  void onUpdate() override;
  void onEnable() override;
  void onDisable() override;

  template <class T> static void describe(T& t);

protected:
  // The multiple bow's volley: the first arrow now, the others 0.1 s apart,
  // all along one launch vector (a countdown in the frame update).
  void Shoot();

private:
  void ShootNext();
  engine::Camera* MainCamera();
  engine::Object* TakeArrow();
  void HandBack(engine::Object& arrow);
  void Launch(engine::Object& arrow, engine::Vec3 velocity);
  void PlayOnce(const engine::Asset<engine::AudioClip>& clip, bool& played);
  engine::Vec2 PadFinger() const;
  // Points the bow along `aim` without drawing it.
  void TurnTo(engine::Vec2 aim);
  // Reads the stick, the turn and the draw; true when the draw was let go.
  bool ReadNamedInputs(const engine::Input& input);
  // Turns and draws the bow for a finger at a point of the range's plane.
  void AimAt(engine::Vec2 finger);

  engine::CameraRay mouseRay1;
  engine::RaycastHit3D rayHit;
  float posX = 0, posY = 0;
  std::array<engine::Handle<engine::Object>, kVolley> arrow3;
  bool stringPullSoundPlayed = false, stringReleaseSoundPlayed = false, arrowSwooshSoundPlayed = false;
  float arrowStartX = Tr_::kArrowStartX;
  float length = 0;
  bool arrowShot = false;
  bool arrowPrepared = false;
  engine::Vec3 stringPullout;
  engine::Vec3 stringRestPosition{-0.44f, -0.06f, 0};
  float timer = 0;
  bool padDrawing_ = false;
  bool padReleased_ = false;
  bool started_ = false;
  engine::Vec2 padAim_{1, 0};
  bool liveLastFrame_ = false;  // the game was not frozen in the frame before
  bool drawBlocked_ = false;    // a draw held since before the game went on
  engine::Handle<engine::Camera> camera_;
  int volleyNext_ = -1;  // the next arrow of a volley under way, or -1
  float volleyWait_ = 0;
  engine::Vec3 volleyLaunch_;
};

}  // namespace archery

class SingleArrow : public archery::Bow<archery::SingleArrowTraits> {};
class MultipleArrow : public archery::Bow<archery::MultipleArrowTraits> {};
class TripleArrow : public archery::Bow<archery::TripleArrowTraits> {};
class BowArrow : public archery::Bow<archery::BowArrowTraits> {};

extern template class archery::Bow<archery::SingleArrowTraits>;
extern template class archery::Bow<archery::MultipleArrowTraits>;
extern template class archery::Bow<archery::TripleArrowTraits>;
extern template class archery::Bow<archery::BowArrowTraits>;
