// Asks the GL driver for its name (GL_RENDERER) in a short-lived child
// process, so that a game that ends up not drawing through GL never has
// the driver (and, for Mesa, its LLVM) loaded and resident.
#pragma once

#include <string>

namespace engine {

// How many threads this process runs now (1: the caller alone; 0 when the
// system cannot say).
int threadsRunning();

// The driver's name, or empty when no GL context could be made within
// `timeoutMs` (no GL, no display, a driver that hangs). Must be called
// before SDL's video system is started in this process (the child opens its
// own connection to the display) and before any other thread is started: a
// forked child has only the forking thread, and a lock another thread held
// stays held in it for good. With other threads running the driver is not
// asked (said in the log) and the answer is empty.
std::string probeGlRenderer(int timeoutMs = 5000);

}  // namespace engine
