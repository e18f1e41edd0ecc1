/*
 * Multiplies colour and tint channel by channel, alpha included, and finds the layout rectangle
 * beside the graphic.
 */
#include "engine/ui/graphic.h"

#include "engine/core/object.h"
#include "engine/ui/ui_rect.h"

namespace engine {

Color Graphic::drawColor() const { return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a}; }

UiRect* Graphic::rect() const { return getComponent<UiRect>(); }

}  // namespace engine
