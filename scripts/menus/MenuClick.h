// The menus' click: the component's own audio source, played only while the
// sound switch is on.
#pragma once

namespace engine {
class Component;
}

namespace menus {

void playClick(engine::Component& c);
// True while "SoundBoolean" lets sound effects play.
bool soundOn(engine::Component& c);

}  // namespace menus
