// A square picture of the current screen, for sharing: the whole screen is
// scaled to fit a side x side RGB picture and centred on a dark backdrop.
#pragma once

#include <filesystem>

namespace engine {

class Engine;

// Draws the screen afresh and writes it as a PNG; false, with the reason
// logged, when it cannot.
bool saveSquareScreenshot(Engine& engine, const std::filesystem::path& file, int side);

}  // namespace engine
