// Where the sound subsystem's voices end up: SDL2_mixer on the desktop, or a
// recorder that keeps which clip started on which frame at what volume and
// what was sounding at the end of each frame (for tests and checks).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

class AudioClip;

class AudioBackend {
public:
  virtual ~AudioBackend() = default;
  // Starts `clip` at `volume` (0 to 1, every level already applied) on
  // `frame`; returns its channel, or -1 when it cannot sound.
  virtual int play(AudioClip& clip, float volume, bool loop, int64_t frame) = 0;
  virtual void setVolume(int channel, float volume) = 0;
  // Cuts a channel short.
  virtual void halt(int channel) = 0;
  virtual void pause(int channel, bool paused) = 0;
  // False once the channel has nothing more to play.
  virtual bool busy(int channel) const = 0;
  // The clip has run its length; the channel may play out its last samples.
  virtual void ended(int channel) { (void)channel; }
  // Called once at the end of every frame.
  virtual void endFrame(int64_t frame) { (void)frame; }
};

// Plays nothing and keeps what would have been heard.
class RecordingAudioBackend : public AudioBackend {
public:
  struct Start {
    int64_t frame = 0;
    std::string clip;
    float volume = 0;
    bool loop = false;
  };
  struct Sounding {
    std::string clip;
    float volume = 0;
  };

  int play(AudioClip& clip, float volume, bool loop, int64_t frame) override;
  void setVolume(int channel, float volume) override;
  void halt(int channel) override;
  void pause(int channel, bool paused) override;
  bool busy(int channel) const override;
  void ended(int channel) override;
  void endFrame(int64_t frame) override;

  // Every start, in order.
  const std::vector<Start>& starts() const { return starts_; }
  // What sounded (not paused, volume above zero or not) at the end of each
  // frame; the oldest frames are dropped past 100000.
  const std::map<int64_t, std::vector<Sounding>>& frames() const { return frames_; }
  // The starts of clip `name`.
  std::vector<Start> startsOf(const std::string& name) const;

private:
  struct Channel {
    std::string clip;
    float volume = 0;
    bool paused = false;
  };
  int next_ = 0;
  std::map<int, Channel> live_;
  std::vector<Start> starts_;
  std::map<int64_t, std::vector<Sounding>> frames_;
};

}  // namespace engine
