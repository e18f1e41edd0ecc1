// The scene's sound effects for what happens in play and on its pages (jump,
// landing, block, hurt, death, page open and close), played through the
// bank's own audio source on the effects bus, and only while the sound switch
// lets effects play. Any component asks for a cue by name of the event; a
// scene without a bank, or a bank without that clip, stays silent.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

enum class SoundCue { jump, land, block, hurt, death, pageOpen, pageClose };

class SoundBank : public engine::Component {
public:
  engine::Asset<engine::AudioClip> jump;
  engine::Asset<engine::AudioClip> land;
  engine::Asset<engine::AudioClip> block;
  engine::Asset<engine::AudioClip> hurt;
  engine::Asset<engine::AudioClip> death;
  engine::Asset<engine::AudioClip> pageOpen;
  engine::Asset<engine::AudioClip> pageClose;

  void onStart() override;

  // Plays `cue` of the scene's bank for `from`.
  static void play(engine::Component& from, SoundCue cue);
  // Plays `clip` through the scene's bank, under the same switch.
  static void playClip(engine::Component& from, const engine::Asset<engine::AudioClip>& clip);
  // Whether the scene has set itself up. What changes while it does (pages
  // its menus hide as they start) is not an event to hear; that lasts until
  // the end of the frame the bank started in, the frame every object the scene
  // came with starts in.
  bool settled() const;
  // The scene's bank, if it has one.
  static SoundBank* of(engine::Component& from);

private:
  const engine::Asset<engine::AudioClip>& clipFor(SoundCue cue) const;
  int64_t startFrame_ = 0;
};
