// The clock that every component reads: scaled and real frame time, the time
// scale, times since start, a smoothed frame time and the frame count.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
  // Scaled frame time; inside a physics step it reads as the step length.
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  // Scaled seconds since start (advances by whole physics steps inside a step).
  double time = 0;
  double unscaledTime = 0;
  float smoothDeltaTime = 0;
  int64_t frameCount = 0;
  // Frames per second the desktop loop aims for; 0 or less means as fast as the display shows them.
  int targetFrameRate = -1;
  float fixedDeltaTime = 0.02f;
  // Longest scaled time that one frame may advance the physics.
  float maximumDeltaTime = 1.0f / 3.0f;
  bool inFixedStep = false;
};

}  // namespace engine
