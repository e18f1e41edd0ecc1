// Asks the GL driver for its name (GL_RENDERER) in a short-lived child
// process, so that a game that ends up not drawing through GL never has
// the driver (and, for Mesa, its LLVM) loaded and resident.
#pragma once

#include <string>

namespace engine {

// The driver's name, or empty when no GL context could be made within
// `timeoutMs` (no GL, no display, a driver that hangs). Must be called
// before SDL's video system is started in this process: the child opens
// its own connection to the display.
std::string probeGlRenderer(int timeoutMs = 5000);

}  // namespace engine
