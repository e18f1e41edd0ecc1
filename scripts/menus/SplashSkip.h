// What skips a splash: any key, a click or a touch in this frame.
#pragma once

namespace engine {
class Engine;
}

namespace splash {

bool skipPressed(engine::Engine& e);

}  // namespace splash
