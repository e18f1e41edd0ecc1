/*
 * Turns a source's settings into voices of the Audio subsystem and remembers the id of the one it
 * controls, negative when it has none. Starting again replaces that voice, and stopping, pausing
 * and the playing query go through its id. One-shots start voices whose ids are not kept.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace {

Audio* audioOf(const Component& c) {
  Engine* e = c.object().engine();
  return e ? e->subsystem<Audio>() : nullptr;
}

const Registration<AudioSource> kRegistered("AudioSource", [](auto& t) {
  t.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("mute", &AudioSource::mute)
      .field("music", &AudioSource::music)
      .field("fade", &AudioSource::fade)
      .op("Play", &AudioSource::play)
      .op("Stop", &AudioSource::stop)
      .op("Pause", &AudioSource::pause)
      .op("UnPause", &AudioSource::unPause);
  // Audio repeats part of this at run time: a negative fade counts as none, and the final level is
  // clamped to 0 to 1.
  t.validate([](AudioSource& s, BindContext& ctx) {
    if (s.volume < 0 || s.volume > 1) ctx.error("volume must be between 0 and 1");
    if (s.fade < 0 || s.fade > 10) ctx.error("fade must be between 0 and 10 seconds");
  });
});

}  // namespace

void AudioSource::play() {
  Audio* a = audioOf(*this);
  if (!a) return;
  // A source on a hidden object, or switched off, stays silent; saying so
  // helps find a sound that was started before its page was shown.
  if (!isActiveAndEnabled()) {
    Log::warning("sound source on '" + object().name() + "' is switched off or hidden and does not play");
    return;
  }
  // Stopping comes first so that, with a fade, the old voice is already going out when start()
  // looks for one to take over; the same music then carries on instead of restarting.
  if (voice_ >= 0) a->stopVoice(voice_);
  voice_ = -1;
  if (!clip) return;
  // A muted source still starts a voice, so its timing runs and unmuting makes it heard partway
  // through.
  voice_ = a->start(this, clip.ptr, mute ? 0.0f : volume, loop, true);
}

void AudioSource::stop() {
  if (voice_ < 0) return;
  if (Audio* a = audioOf(*this)) a->stopVoice(voice_);
  // Forgotten even if the voice is still fading out, as Audio finishes that without the source.
  voice_ = -1;
}

void AudioSource::pause() {
  if (Audio* a = audioOf(*this); a && voice_ >= 0) a->pauseVoice(voice_, true);
}

void AudioSource::unPause() {
  if (Audio* a = audioOf(*this); a && voice_ >= 0) a->pauseVoice(voice_, false);
}

bool AudioSource::isPlaying() const {
  Audio* a = audioOf(*this);
  return a && voice_ >= 0 && a->voicePlaying(voice_);
}

// The level is fixed at the start: volume 0.5 with scale 0.5 gives 0.25, and later volume or mute
// changes do not reach it.
void AudioSource::playOneShot(const Asset<AudioClip>& c, float volumeScale) {
  Audio* a = audioOf(*this);
  if (!a || !c) return;
  if (!isActiveAndEnabled()) {
    Log::warning("sound source on '" + object().name() + "' is switched off or hidden and does not play");
    return;
  }
  // Not tied to this source's voice: stop() leaves it sounding.
  a->start(this, c.ptr, mute ? 0.0f : volume * volumeScale, false);
}

void AudioSource::onEnable() {
  if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

// Does nothing if onDisable() has already cleared the voice id.
void AudioSource::onDestroy() { stop(); }

}  // namespace engine
