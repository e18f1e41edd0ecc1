// A pressable UI element: tints its image by state and fires its content-bound
// events. A click is a press and a release both inside the button; a button
// that is not interactable still takes the press (nothing under it gets it)
// but fires nothing. A keyboard or controller shortcut (ButtonShortcut) presses
// it through the same path; whichever pressed first owns the press, so a
// pointer and a key on the button at once give one click.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/registry.h"
#include "engine/ui/graphic.h"

namespace engine {

class Button : public Component {
public:
  bool interactable = true;
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  // The graphic tinted by state; empty means the Image/Text on this object.
  Handle<Graphic> targetGraphic;
  Event onPress;
  Event onRelease;
  Event onClick;

  void setInteractable(bool on) { interactable = on; }
  bool isInteractable() const { return interactable; }
  bool isPressed() const { return pressed_; }
  Graphic* target() const;

  // Listeners in code, called after the bound events.
  void addPressListener(std::function<void()> f) { pressListeners_.push_back(std::move(f)); }
  void addReleaseListener(std::function<void()> f) { releaseListeners_.push_back(std::move(f)); }
  void addClickListener(std::function<void()> f) { clickListeners_.push_back(std::move(f)); }

  // Driven by the Ui subsystem's pointer handling (and by tests).
  void pointerDown();
  // `inside`: the pointer was released over this button.
  void pointerUp(bool inside);
  // The pointer that pressed it went away (the button was hidden or disabled).
  void cancelPress();

  // A shortcut key went down / up. The press is refused (false) while the
  // button is held already, hidden or not interactable; the release acts only
  // on a press the shortcut made, and clicks as a pointer's release does
  // (`inside` false: something now covers the button, so no click).
  bool pressFromShortcut();
  void releaseFromShortcut(bool inside = true);
  bool pressedByShortcut() const { return owner_ == PressOwner::Shortcut; }

  void onEnable() override;
  void onDisable() override;
  void onLateUpdate() override;

private:
  enum class PressOwner { None, Pointer, Shortcut };
  bool press(PressOwner by);
  void release(PressOwner by, bool inside);
  void applyTint();
  bool pressed_ = false;
  PressOwner owner_ = PressOwner::None;
  std::vector<std::function<void()>> pressListeners_, releaseListeners_, clickListeners_;
};

}  // namespace engine
