// The two buttons every game-over page of the end-screen components offers:
// back to the main menu, or the same level again, both at the normal speed.
#pragma once

namespace engine {
class Engine;
}

namespace gameover {

constexpr float kNormalTimeScale = 1.09f;

void home(engine::Engine& e);
void restart(engine::Engine& e);

}  // namespace gameover
