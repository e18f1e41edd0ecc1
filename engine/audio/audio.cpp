#include "engine/audio/audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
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
  bool music = false;
  float fade = 0;  // seconds to come in and go out; 0 = at once
  float gain = 1;  // where the fade stands, 0 to 1
  int fading = 0;  // +1 coming in, -1 going out
};

namespace {
constexpr int kMixVoices = 32;
constexpr size_t kMaxRecorded = 100000;
}  // namespace

// SDL2_mixer opens the device and converts each clip to its format; our own
// mixer sums the voices (SDL2_mixer's channels would clip the sum and step
// every level change). One device and one mixer are shared by every engine of
// the process.
class MixerBackend : public AudioBackend {
public:
  ~MixerBackend() override {
    for (int voice : voices_) mixer_->halt(voice);
    for (auto& w : chunked_)
      if (auto c = w.lock(); c && c->chunk_) {
        Mix_FreeChunk(static_cast<Mix_Chunk*>(c->chunk_));
        c->chunk_ = nullptr;
        c->deviceSamples_.reset();  // in the format of a device that may not open again
      }
    if (--users() == 0) {
      Mix_HookMusic(nullptr, nullptr);
      Mix_CloseAudio();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      shared().reset();
    }
  }

  static std::unique_ptr<MixerBackend> open() {
    if (users() == 0) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warning(std::string("no sound: ") + SDL_GetError());
        return nullptr;
      }
      int rate = 0, channels = 0;
      Uint16 format = 0;
      if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) != 0 || Mix_QuerySpec(&rate, &format, &channels) == 0 ||
          format != AUDIO_S16SYS) {
        Log::warning(std::string("no sound: ") +
                     (format && format != AUDIO_S16SYS ? "the device does not take 16-bit samples" : Mix_GetError()));
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
      }
      Mix_AllocateChannels(0);
      const char* driver = SDL_GetCurrentAudioDriver();
      Log::info("sound at " + std::to_string(rate) + " Hz on " + std::to_string(channels) + " channel(s), through " +
                (driver ? driver : "an unnamed driver"));
      shared() = std::make_shared<Mixer>(rate, channels, kMixVoices);
      Mix_HookMusic(&MixerBackend::fill, shared().get());
    }
    ++users();
    return std::unique_ptr<MixerBackend>(new MixerBackend(shared()));
  }

  int play(AudioClip& clip, float volume, bool loop, int64_t) override {
    Mixer::Samples samples = samplesFor(clip);
    if (!samples) return -1;
    const int voice = mixer_->play(std::move(samples), volume, loop);
    if (voice >= 0) voices_.push_back(voice);
    return voice;
  }
  void setVolume(int voice, float volume) override { mixer_->setVolume(voice, volume); }
  void halt(int voice) override {
    mixer_->halt(voice);
    std::erase(voices_, voice);
  }
  void pause(int voice, bool paused) override { mixer_->pause(voice, paused); }
  bool busy(int voice) const override { return mixer_->busy(voice); }
  void ended(int voice) override { std::erase(voices_, voice); }
  void endFrame(int64_t) override {
    std::erase_if(voices_, [this](int voice) { return !mixer_->busy(voice); });
  }

private:
  explicit MixerBackend(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}

  static int& users() {
    static int n = 0;
    return n;
  }
  static std::shared_ptr<Mixer>& shared() {
    static std::shared_ptr<Mixer> mixer;
    return mixer;
  }
  static void fill(void* mixer, Uint8* stream, int bytes) {
    auto* m = static_cast<Mixer*>(mixer);
    const size_t frames = static_cast<size_t>(bytes) / (sizeof(int16_t) * static_cast<size_t>(m->channels()));
    m->mix(reinterpret_cast<int16_t*>(stream), frames);
  }

  // The clip in the device's format, converted once; a voice holds its own
  // reference, so a clip let go while it still sounds is not pulled away.
  Mixer::Samples samplesFor(AudioClip& clip) {
    if (!clip.chunk_ && !clip.mixerBytes_.empty()) {
      SDL_RWops* rw = SDL_RWFromConstMem(clip.mixerBytes_.data(), static_cast<int>(clip.mixerBytes_.size()));
      clip.chunk_ = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
      if (!clip.chunk_) {
        Log::warning("sound '" + clip.name() + "' cannot be played: " + Mix_GetError());
        clip.mixerBytes_.clear();  // do not retry every play
        return nullptr;
      }
      chunked_.push_back(clip.weak_from_this());
    }
    auto* chunk = static_cast<Mix_Chunk*>(clip.chunk_);
    if (!chunk) return nullptr;
    if (!clip.deviceSamples_) {
      const auto* first = reinterpret_cast<const int16_t*>(chunk->abuf);
      clip.deviceSamples_ = std::make_shared<const std::vector<int16_t>>(first, first + chunk->alen / sizeof(int16_t));
    }
    return clip.deviceSamples_;
  }

  std::shared_ptr<Mixer> mixer_;
  std::vector<int> voices_;  // this engine's voices, stopped with it
  std::vector<std::weak_ptr<AudioClip>> chunked_;
};

static SubsystemRegistration kAudioRegistered("Audio", [](Engine& e) { return std::make_unique<Audio>(e); });

Audio::Audio(Engine& e) : Subsystem(e) {
  if (!e.headless()) deviceOpen_ = openDevice();
}

Audio::~Audio() {
  for (auto& v : voices_) release(*v);
  voices_.clear();
  backend_.reset();
}

bool Audio::openDevice() {
  auto mixer = MixerBackend::open();
  if (!mixer) return false;
  backend_ = std::move(mixer);
  return true;
}

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
  for (auto& v : voices_) release(*v);
  backend_ = std::move(backend);
  deviceOpen_ = dynamic_cast<MixerBackend*>(backend_.get()) != nullptr;
}

double Audio::now() const { return engine().time().unscaledTime; }

float Audio::levelOf(const Voice& v) const {
  float bus = v.music ? musicVolume_ : effectsVolume_;
  return std::clamp(v.volume * bus * masterVolume_ * v.gain, 0.0f, 1.0f);
}

void Audio::applyLevel(Voice& v) {
  if (v.channel >= 0 && backend_) backend_->setVolume(v.channel, levelOf(v));
}

int Audio::start(AudioSource* source, std::shared_ptr<AudioClip> clip, float volume, bool loop, bool fadeIn) {
  if (!clip) return -1;
  bool music = source && source->music;
  float fade = source && fadeIn ? std::max(source->fade, 0.0f) : 0.0f;
  if (fade > 0 && music) {
    // The next scene plays the same music: the voice going out comes back in.
    for (auto& v : voices_)
      if (!v->hadSource && v->fading < 0 && v->music && v->clip == clip && v->pausedAt < 0) {
        v->source.reset(source);
        v->hadSource = true;
        v->volume = volume;
        v->loop = loop;
        v->fade = fade;
        v->fading = 1;
        applyLevel(*v);
        return v->id;
      }
  }
  auto v = std::make_unique<Voice>();
  v->id = nextVoice_++;
  v->source.reset(source);
  v->hadSource = source != nullptr;
  v->start = now();
  v->volume = volume;
  v->loop = loop;
  v->clip = clip;
  v->music = music;
  v->fade = fade;
  v->gain = fade > 0 ? 0.0f : 1.0f;
  v->fading = fade > 0 ? 1 : 0;
  // A long session keeps only the recent plays; tests never come near the limit.
  if (played_.size() >= kMaxRecorded) played_.erase(played_.begin(), played_.begin() + kMaxRecorded / 4);
  played_.push_back({clip->name(), engine().time().frameCount, v->start, volume, loop,
                     source ? source->object().name() : std::string()});
  if (backend_) v->channel = backend_->play(*clip, levelOf(*v), loop, engine().time().frameCount);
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
  if (v.channel >= 0 && backend_) backend_->halt(v.channel);
  v.channel = -1;
}

void Audio::fadeOut(Voice& v) {
  v.source.reset();
  v.hadSource = false;
  v.fading = -1;
}

void Audio::stopVoice(int id) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [id](auto& v) { return v->id == id; });
  if (it == voices_.end()) return;
  Voice& v = **it;
  if (v.fade > 0 && v.pausedAt < 0 && voicePlaying(id)) {
    fadeOut(v);
    return;
  }
  release(v);
  voices_.erase(it);
}

void Audio::pauseVoice(int id, bool paused) {
  Voice* v = voice(id);
  if (!v) return;
  if (paused && v->pausedAt < 0) {
    v->pausedAt = now();
    if (v->channel >= 0 && backend_) backend_->pause(v->channel, true);
  } else if (!paused && v->pausedAt >= 0) {
    v->start += now() - v->pausedAt;
    v->pausedAt = -1;
    if (v->channel >= 0 && backend_) backend_->pause(v->channel, false);
  }
}

bool Audio::voicePlaying(int id) const {
  Voice* v = voice(id);
  if (!v || v->pausedAt >= 0 || v->fading < 0) return false;
  // A clip of length L started at frame time t sounds until t + L.
  return v->loop || now() - v->start < v->clip->length() - 1e-9;
}

void Audio::setVoiceVolume(int id, float volume) {
  Voice* v = voice(id);
  if (!v || v->volume == volume) return;
  v->volume = volume;
  applyLevel(*v);
}

void Audio::setMasterVolume(float vol) {
  masterVolume_ = std::clamp(vol, 0.0f, 1.0f);
  for (auto& v : voices_) applyLevel(*v);
}

void Audio::setBusVolume(AudioBus bus, float vol) {
  (bus == AudioBus::music ? musicVolume_ : effectsVolume_) = std::clamp(vol, 0.0f, 1.0f);
  for (auto& v : voices_) applyLevel(*v);
}

int Audio::activeVoices() const {
  int n = 0;
  for (auto& v : voices_) {
    bool sounding = v->pausedAt < 0 && (v->loop || now() - v->start < v->clip->length() - 1e-9);
    n += sounding ? 1 : 0;
  }
  return n;
}

float Audio::levelOf(const std::string& clip) const {
  float level = 0;
  for (auto& v : voices_)
    if (v->clip->name() == clip && v->pausedAt < 0 && (v->loop || now() - v->start < v->clip->length() - 1e-9))
      level = std::max(level, levelOf(*v));
  return level;
}

bool Audio::sounding(const std::string& clip, const AudioSource* except) const {
  return std::any_of(voices_.begin(), voices_.end(), [&](auto& v) {
    return v->clip->name() == clip && v->pausedAt < 0 && v->fading >= 0 && (!except || v->source.get() != except) &&
           (v->loop || now() - v->start < v->clip->length() - 1e-9);
  });
}

int Audio::playCount(const std::string& clip) const {
  return static_cast<int>(std::count_if(played_.begin(), played_.end(), [&](auto& p) { return p.clip == clip; }));
}

void Audio::endFrame() {
  double t = now();
  float dt = static_cast<float>(std::max(0.0, t - lastFrame_));
  lastFrame_ = t;
  for (auto& v : voices_) {
    // Volume and mute changed while a clip plays take effect at once.
    if (AudioSource* s = v->source.get(); s && s->voice_ == v->id) {
      v->volume = s->mute ? 0.0f : s->volume;
      v->music = s->music;
    }
    // A source gone without stopping (its object destroyed) still fades out.
    if (v->hadSource && !v->source && v->fade > 0) fadeOut(*v);
    if (v->fading != 0 && v->pausedAt < 0) {
      v->gain = std::clamp(v->gain + static_cast<float>(v->fading) * dt / v->fade, 0.0f, 1.0f);
      if (v->fading > 0 && v->gain >= 1) v->fading = 0;
    }
    applyLevel(*v);
  }
  // Finished voices, faded-out voices and voices whose source is gone free
  // their channel.
  std::erase_if(voices_, [this, t](std::unique_ptr<Voice>& v) {
    bool faded = v->fading < 0 && v->gain <= 0;
    bool orphan = v->hadSource && !v->source;
    bool done = !v->loop && v->pausedAt < 0 && t - v->start >= v->clip->length() - 1e-9;
    if (faded || orphan || done) {
      if (faded || orphan || (v->channel >= 0 && backend_ && !backend_->busy(v->channel))) {
        release(*v);
      } else if (v->channel >= 0 && backend_) {
        backend_->ended(v->channel);  // let the mixer play out its last samples
        v->channel = -1;
      }
      return true;
    }
    return false;
  });
  if (backend_) backend_->endFrame(engine().time().frameCount);
}

}  // namespace engine
