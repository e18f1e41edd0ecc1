// A pressable UI element: tints its image by state and fires its content-bound
// events. A click is a press and a release both inside the button; a button
// that is not interactable still takes the press (nothing under it gets it)
// but fires nothing.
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

  void onEnable() override;
  void onDisable() override;
  void onLateUpdate() override;

private:
  void applyTint();
  bool pressed_ = false;
  std::vector<std::function<void()>> pressListeners_, releaseListeners_, clickListeners_;
};

}  // namespace engine
