#include "engine/audio/audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace engine {

// A clip being played. Its timing follows the clip length in real time, so
// isPlaying() answers the same with a device and without one.
struct Audio::Voice {
  int id = 0;
  Handle<AudioSource> source;
  bool hadSource = false;
  std::shared_ptr<AudioClip> clip;
  double start = 0;
  double pausedAt = -1;  // real time the voice was paused, or -1
  float volume = 1;
  bool loop = false;
  int channel = -1;
};

namespace {
constexpr int kMixChannels = 32;
constexpr size_t kMaxRecorded = 100000;
int g_mixerUsers = 0;  // engines sharing the one mixer
}  // namespace

static SubsystemRegistration kAudioRegistered("Audio", [](Engine& e) { return std::make_unique<Audio>(e); });

Audio::Audio(Engine& e) : Subsystem(e) {
  if (!e.headless()) deviceOpen_ = openDevice();
}

Audio::~Audio() {
  for (auto& v : voices_)
    if (v->channel >= 0) Mix_HaltChannel(v->channel);
  voices_.clear();
  if (!deviceOpen_) return;
  for (auto& w : chunked_)
    if (auto c = w.lock(); c && c->chunk_) {
      Mix_FreeChunk(static_cast<Mix_Chunk*>(c->chunk_));
      c->chunk_ = nullptr;
    }
  if (--g_mixerUsers == 0) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool Audio::openDevice() {
  if (g_mixerUsers > 0) {
    ++g_mixerUsers;
    return true;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::warning(std::string("no sound: ") + SDL_GetError());
    return false;
  }
  if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) != 0) {
    Log::warning(std::string("no sound: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kMixChannels);
  ++g_mixerUsers;
  return true;
}

double Audio::now() const { return engine().time().unscaledTime; }

void* Audio::chunkFor(AudioClip& clip) {
  if (!deviceOpen_) return nullptr;
  if (!clip.chunk_ && !clip.mixerBytes_.empty()) {
    SDL_RWops* rw = SDL_RWFromConstMem(clip.mixerBytes_.data(), static_cast<int>(clip.mixerBytes_.size()));
    clip.chunk_ = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!clip.chunk_) {
      Log::warning("sound '" + clip.name() + "' cannot be played: " + Mix_GetError());
      clip.mixerBytes_.clear();  // do not retry every play
    }
  }
  return clip.chunk_;
}

int Audio::start(AudioSource* source, std::shared_ptr<AudioClip> clip, float volume, bool loop) {
  if (!clip) return -1;
  auto v = std::make_unique<Voice>();
  v->id = nextVoice_++;
  v->source.reset(source);
  v->hadSource = source != nullptr;
  v->start = now();
  v->volume = volume;
  v->loop = loop;
  v->clip = clip;
  // A long session keeps only the recent plays; tests never come near the limit.
  if (played_.size() >= kMaxRecorded) played_.erase(played_.begin(), played_.begin() + kMaxRecorded / 4);
  played_.push_back({clip->name(), engine().time().frameCount, v->start, volume, loop, source ? source->object().name() : std::string()});
  if (void* chunk = chunkFor(*clip)) {
    bool fresh = std::none_of(chunked_.begin(), chunked_.end(), [&](auto& w) { return w.lock() == clip; });
    if (fresh) chunked_.push_back(clip);
    v->channel = Mix_PlayChannel(-1, static_cast<Mix_Chunk*>(chunk), loop ? -1 : 0);
    if (v->channel >= 0) Mix_Volume(v->channel, static_cast<int>(std::lround(std::clamp(volume * masterVolume_, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  }
  int id = v->id;
  voices_.push_back(std::move(v));
  return id;
}

Audio::Voice* Audio::voice(int id) const {
  if (id < 0) return nullptr;
  for (auto& v : voices_)
    if (v->id == id) return v.get();
  return nullptr;
}

void Audio::release(Voice& v) {
  if (v.channel >= 0 && deviceOpen_) Mix_HaltChannel(v.channel);
  v.channel = -1;
}

void Audio::stopVoice(int id) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [id](auto& v) { return v->id == id; });
  if (it == voices_.end()) return;
  release(**it);
  voices_.erase(it);
}

void Audio::pauseVoice(int id, bool paused) {
  Voice* v = voice(id);
  if (!v) return;
  if (paused && v->pausedAt < 0) {
    v->pausedAt = now();
    if (v->channel >= 0) Mix_Pause(v->channel);
  } else if (!paused && v->pausedAt >= 0) {
    v->start += now() - v->pausedAt;
    v->pausedAt = -1;
    if (v->channel >= 0) Mix_Resume(v->channel);
  }
}

bool Audio::voicePlaying(int id) const {
  Voice* v = voice(id);
  if (!v || v->pausedAt >= 0) return false;
  // A clip of length L started at frame time t sounds until t + L.
  return v->loop || now() - v->start < v->clip->length() - 1e-9;
}

void Audio::setVoiceVolume(int id, float volume) {
  Voice* v = voice(id);
  if (!v || v->volume == volume) return;
  v->volume = volume;
  if (v->channel >= 0) Mix_Volume(v->channel, static_cast<int>(std::lround(std::clamp(volume * masterVolume_, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void Audio::setMasterVolume(float vol) {
  masterVolume_ = std::clamp(vol, 0.0f, 1.0f);
  for (auto& v : voices_)
    if (v->channel >= 0)
      Mix_Volume(v->channel, static_cast<int>(std::lround(std::clamp(v->volume * masterVolume_, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

int Audio::activeVoices() const {
  int n = 0;
  for (auto& v : voices_) n += voicePlaying(v->id) ? 1 : 0;
  return n;
}

int Audio::playCount(const std::string& clip) const {
  return static_cast<int>(std::count_if(played_.begin(), played_.end(), [&](auto& p) { return p.clip == clip; }));
}

void Audio::endFrame() {
  // Volume and mute changed while a clip plays take effect at once.
  for (auto& v : voices_)
    if (AudioSource* s = v->source.get(); s && s->voice_ == v->id) setVoiceVolume(v->id, s->mute ? 0.0f : s->volume);
  // Finished voices and voices whose source is gone free their channel.
  std::erase_if(voices_, [this](std::unique_ptr<Voice>& v) {
    bool orphan = v->hadSource && !v->source;
    bool done = !v->loop && v->pausedAt < 0 && now() - v->start >= v->clip->length() - 1e-9;
    if (orphan || done) {
      if (orphan || (v->channel >= 0 && Mix_Playing(v->channel) == 0)) release(*v);
      else v->channel = -1;  // let the mixer play out its last samples
      return true;
    }
    return false;
  });
}

}  // namespace engine
