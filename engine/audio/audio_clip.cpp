/*
 * Decodes WAV data into 16-bit samples and gives each clip two forms of its sound: the samples,
 * from which frame count and length follow, and a WAV image in memory, which the mixer backend
 * converts to the device's format at the first play. A loaded clip keeps the bytes of its file as
 * that image, while a clip made from samples gets one written for it. Static registrations hook
 * the loader into the asset system and the sounds folder into the content check.
 */
#include "engine/audio/audio_clip.h"

#include <SDL2/SDL_mixer.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"

namespace engine {

namespace {

// The top byte is made unsigned before its shift, because as a promoted int a value of 128 or more
// would run into the sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// The samples as a 16-bit PCM WAV in memory; the mixer converts from it.
std::vector<uint8_t> wavBytes(int rate, int channels, const std::vector<int16_t>& samples) {
  std::vector<uint8_t> b;
  uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8-byte header: 100 stereo frames are 400 data bytes, so 436
  // is written for a 444-byte image.
  put32(b, 36 + data);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(b, 16);
  put16(b, 1);
  put16(b, static_cast<uint16_t>(channels));
  put32(b, static_cast<uint32_t>(rate));
  put32(b, static_cast<uint32_t>(rate * channels * 2));
  put16(b, static_cast<uint16_t>(channels * 2));
  put16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(b, data);
  for (int16_t s : samples) put16(b, static_cast<uint16_t>(s));
  return b;
}

bool fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

// Walks the chunks until the first data chunk, which ends the parse. On failure `rate` and
// `channels` may already be overwritten, so the caller has to discard them.
bool parseWav(const std::vector<uint8_t>& f, int& rate, int& channels, std::vector<int16_t>& out, std::string* error) {
  if (f.size() < 12 || std::memcmp(f.data(), "RIFF", 4) != 0 || std::memcmp(f.data() + 8, "WAVE", 4) != 0)
    return fail(error, "not a RIFF/WAVE file");
  int bits = 0, format = 0;
  bool haveFmt = false;
  size_t pos = 12;
  while (pos + 8 <= f.size()) {
    const uint8_t* h = f.data() + pos;
    uint32_t len = le32(h + 4);
    size_t body = pos + 8;
    // Compared with the bytes left, not as body + len, so a huge length cannot wrap; the loop
    // condition keeps `body` within the file.
    if (len > f.size() - body) return fail(error, "chunk runs past the end of the file");
    if (std::memcmp(h, "fmt ", 4) == 0) {
      if (len < 16) return fail(error, "format chunk too short");
      format = le16(f.data() + body);
      channels = le16(f.data() + body + 2);
      rate = static_cast<int>(le32(f.data() + body + 4));
      bits = le16(f.data() + body + 14);
      haveFmt = true;
    } else if (std::memcmp(h, "data", 4) == 0) {
      // The samples cannot be interpreted without the format fields, so a format chunk that comes
      // later does not help.
      if (!haveFmt) return fail(error, "data before the format chunk");
      if (format != 1) return fail(error, "only PCM is supported (format " + std::to_string(format) + ")");
      if (channels < 1 || channels > 2) return fail(error, "only mono or stereo is supported");
      if (rate < 1000 || rate > 192000) return fail(error, "implausible sample rate " + std::to_string(rate));
      const uint8_t* d = f.data() + body;
      if (bits == 16) {
        out.resize(len / 2);
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(le16(d + 2 * i));
      } else if (bits == 8) {
        out.resize(len);
        // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        for (size_t i = 0; i < len; ++i) out[i] = static_cast<int16_t>((static_cast<int>(d[i]) - 128) << 8);
      } else {
        return fail(error, "only 8- or 16-bit samples are supported");
      }
      // Drops an incomplete last frame: 5 stereo samples become 4. The channel check above rules
      // out a zero divisor.
      out.resize(out.size() - out.size() % static_cast<size_t>(channels));
      return true;
    }
    // Chunks are padded to an even length that `len` does not count: a 5-byte chunk advances by 6.
    pos = body + len + (len & 1u);
  }
  return fail(error, haveFmt ? "no data chunk" : "no format chunk");
}

}  // namespace

AudioClip::~AudioClip() {
  // The backend nulls chunk_ when it frees the chunk on closing, so a clip that outlives it does
  // not free it twice.
  if (chunk_) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk_));
}

std::shared_ptr<AudioClip> AudioClip::loadWav(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + file.string();
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto clip = std::make_shared<AudioClip>();
  std::string why;
  if (!parseWav(bytes, clip->sampleRate_, clip->channels_, clip->samples_, &why)) {
    if (error) *error = file.string() + ": " + why;
    return nullptr;
  }
  // The name drops folder and extension, and play counts and level queries match on it.
  clip->name_ = file.stem().string();
  clip->mixerBytes_ = std::move(bytes);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, int sampleRate, int channels, std::vector<int16_t> samples) {
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = std::move(name);
  clip->sampleRate_ = sampleRate;
  // At least one channel, since the next line divides by it.
  clip->channels_ = channels < 1 ? 1 : channels;
  samples.resize(samples.size() - samples.size() % static_cast<size_t>(clip->channels_));
  // Must be built before `samples` is moved away below.
  clip->mixerBytes_ = wavBytes(sampleRate, clip->channels_, samples);
  clip->samples_ = std::move(samples);
  return clip;
}

namespace {

const bool kSoundsRegistered = [] {
  Engine::registerAssetKind(AudioClip::kAssetKind, [](Engine& e, const std::string& name) -> std::shared_ptr<void> {
    auto file = e.contentDir() / "sounds" / (name + ".wav");
    // A missing file gives null, while one that exists but does not decode throws with the reason.
    if (!std::filesystem::exists(file)) return nullptr;
    std::string err;
    auto clip = AudioClip::loadWav(file, &err);
    if (!clip) throw std::runtime_error("sound '" + name + "': " + err);
    return clip;
  });
  return true;
}();

// Every committed sound must decode, so a broken file shows up in the content check.
const ContentCheckRegistration kSoundFilesChecked([](Engine& e, std::vector<std::string>& problems) {
  auto dir = e.contentDir() / "sounds";
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return;
  for (auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() != ".wav") continue;
    std::string err;
    if (!AudioClip::loadWav(entry.path(), &err)) problems.push_back("sound " + entry.path().filename().string() + ": " + err);
  }
});

}  // namespace

}  // namespace engine
