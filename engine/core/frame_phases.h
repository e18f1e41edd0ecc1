// The frame, phase by phase, in the one order the engine runs it; the desktop
// loop and the headless loop share it through Engine::runFrame.
//
// Subsystems (input, physics, sound, drawing, UI, services) take part by
// name: each registers under a name of kSubsystems, and that list is the
// order in which they are made and in which they step within every phase
// they join (a subsystem joins a phase by overriding its hook). Input comes
// first so the UI applies this frame's pointer presses and button shortcuts
// before any component updates, whatever the order of objects in a scene.
#pragma once

#include <array>
#include <string_view>

namespace engine {

enum class FramePhase {
  Input,               // subsystems' beginFrame: devices read, then the UI applies presses and shortcuts
  BackgroundLoad,      // a background scene load builds its share of objects
  FixedSteps,          // zero or more steps: components' onFixedUpdate, then subsystems' fixedStep
  Starts,              // onStart of components not started yet, in scene order
  Updates,             // onUpdate
  Routines,            // routines waiting on time, the next frame or a condition
  NamedCalls,          // delayed and repeated calls that are due
  LateUpdates,         // onLateUpdate
  AfterUpdate,         // subsystems' afterUpdate
  Draw,                // subsystems' draw
  EndOfFrameRoutines,  // routines waiting for the end of the frame
  Destruction,         // deferred destruction of objects and components
  EndFrame,            // subsystems' endFrame
  SceneSwitch,         // a requested or finished scene load replaces the scene
  CommitPreferences,   // changed preferences are stored
};

inline constexpr std::array kFramePhases = {
    FramePhase::Input,       FramePhase::BackgroundLoad, FramePhase::FixedSteps,         FramePhase::Starts,
    FramePhase::Updates,     FramePhase::Routines,       FramePhase::NamedCalls,         FramePhase::LateUpdates,
    FramePhase::AfterUpdate, FramePhase::Draw,           FramePhase::EndOfFrameRoutines, FramePhase::Destruction,
    FramePhase::EndFrame,    FramePhase::SceneSwitch,    FramePhase::CommitPreferences,
};

// Input is read before the UI applies it; the physics worlds exist before
// what draws them; drawing comes before the UI that paints over it, the
// notice that progress cannot be saved, and the services whose overlays sit
// on top of everything (the ads, the games service's pages, then the device's share notice).
inline constexpr std::array<std::string_view, 10> kSubsystems = {
    "Input", "Physics2D", "Physics3D", "Audio", "Render", "Ui", "SaveNotice", "Ads", "Games", "Device",
};

}  // namespace engine
