// The pieces the services' stand-ins build their pages from: a canvas of its
// own over everything the game draws, kept across scene loads, and
// rectangles and labels placed by anchors.
#pragma once

#include <string>

#include "engine/core/math.h"

namespace engine {

class Engine;
class Object;
class Text;

namespace overlay {

// A root object with its own canvas at `order`, laid out on the game's 1280 x 720 reference.
Object& canvasRoot(Engine& e, const std::string& name, int order);
Object& uiChild(Engine& e, Object& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax);
// A centred label that lets presses through to what lies under it.
Text& label(Engine& e, Object& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, const std::string& s,
            int size, Color c, bool bold = false);

}  // namespace overlay
}  // namespace engine
