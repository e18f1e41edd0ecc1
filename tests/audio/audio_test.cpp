// Sound: the committed clips, the WAV reader, and sources played headless,
// where the sound subsystem records every play and follows clip lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"

using namespace engine;

namespace {

// Options for an engine without a sound device, so plays are recorded and timed but not heard. The
// device test starts from the same options and turns headless off.
EngineOptions headless() {
  EngineOptions o;
  o.headless = true;
  o.echoLog = false;
  return o;
}

// A clip of `seconds` of a quiet square wave at 22050 Hz.
Asset<AudioClip> tone(const std::string& name, double seconds) {
  // The clip has one channel, so samples equal frames. The product is cut down to a whole number:
  // 0.3 s gives 6615 samples and 0.05 s gives 1102.
  std::vector<int16_t> s(static_cast<size_t>(seconds * 22050));
  // The sign flips every 50 samples, so a full wave takes 100 samples, about 220 Hz at this rate.
  for (size_t i = 0; i < s.size(); ++i) s[i] = (i / 50) % 2 ? 3000 : -3000;
  return {name, AudioClip::fromSamples(name, 22050, 1, std::move(s))};
}

// The process id in the name keeps test processes that run side by side out of each other's files.
// The caller removes the directory when it is done.
std::filesystem::path tempDir(const std::string& tag) {
  auto d = std::filesystem::temp_directory_path() / (tag + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(d);
  return d;
}

void writeBytes(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
  // The stream is a temporary that closes at the end of this statement, so the bytes are on file
  // before a loader opens it.
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Builds the 44 bytes that precede the samples, with numbers stored low byte first as WAV
// requires. The caller appends the sample data, and dataLen is written as given, so a length that
// does not match makes a damaged file. Stereo 16-bit at 22050 Hz, for example, gets a byte rate of
// 88200 and a frame size of 4.
std::vector<uint8_t> wavHeader(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataLen) {
  std::vector<uint8_t> b;
  auto p32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
  auto p16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own 8-byte tag and length, so it is the other 36 header bytes
  // plus the data.
  p32(36 + dataLen);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  p32(16);
  p16(format);
  p16(channels);
  p32(rate);
  p32(rate * channels * bits / 8);
  p16(uint16_t(channels * bits / 8));
  p16(bits);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  p32(dataLen);
  return b;
}

}  // namespace

TEST(SoundClips, EveryGameClipIsCommittedSmallAndAudible) {
  Engine e(headless());
  struct Case {
    const char* name;
    double maxLength;
    int rate = 22050;
  };
  // A case that names no rate keeps the default of 22050. A new clip also has to be reflected in
  // the counts that later tests expect.
  const Case clips[] = {{"sword", 2},  {"shoot", 2},     {"hit", 2},        {"coin", 2},
                        {"jump", 2},   {"blade", 2},     {"flue", 2},       {"click", 2},
                        {"win", 2},    {"lose", 2},      {"music", 8},      {"land", 1},
                        {"block", 1},  {"hurt", 1},      {"death", 2},      {"page_open", 1},
                        {"page_close", 1},               {"music_map", 8, 11025},
                        {"music_run", 8, 11025},         {"music_fight", 8, 11025},
                        {"music_creep", 8, 11025},       {"music_ride", 8, 11025},
                        {"music_range", 8, 11025}};
  for (const auto& c : clips) {
    SCOPED_TRACE(c.name);
    std::string err;
    // The engine hands back a general asset pointer and this cast checks nothing at run time. It
    // is right because the kind asked for is the audio clip kind.
    auto clip = std::static_pointer_cast<AudioClip>(e.asset(AudioClip::kAssetKind, c.name, &err));
    ASSERT_TRUE(clip) << err;
    EXPECT_EQ(clip->sampleRate(), c.rate);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_GT(clip->length(), 0.02);
    EXPECT_LT(clip->length(), c.maxLength);
    int peak = 0;
    // Widened to int before abs(), since the magnitude of -32768 does not fit in 16 bits.
    for (int16_t s : clip->samples()) peak = std::max(peak, std::abs(int(s)));
    // About a quarter of full scale, so a silent or barely audible clip fails.
    EXPECT_GT(peak, 8000);
    // Clips start and end near silence so they never click.
    EXPECT_LT(std::abs(int(clip->samples().front())), 600);
    EXPECT_LT(std::abs(int(clip->samples().back())), 600);
  }
  EXPECT_GT(std::static_pointer_cast<AudioClip>(e.asset(AudioClip::kAssetKind, "music"))->length(), 4.0);
  std::string err;
  // An unknown name gives a null asset and an error that repeats the name, so a misspelt sound can
  // be traced.
  EXPECT_FALSE(e.asset(AudioClip::kAssetKind, "no-such-sound", &err));
  EXPECT_NE(err.find("no-such-sound"), std::string::npos);
}

TEST(SoundClips, NoEffectIsFarLouderThanTheRest) {
  // Brought to one peak, a buzzy square wave is some twenty decibels louder than
  // a ringing blade; no effect may sound louder than about -11 dBFS (RMS of its
  // sounding part), so none drowns the music or the others.
  Engine e(headless());
  int effects = 0;
  for (auto& f : std::filesystem::directory_iterator(std::filesystem::path(GAME_SOURCE_DIR) / "content" / "sounds")) {
    const std::string name = f.path().stem().string();
    // Music is left out by its name prefix, because the limit applies to effects only.
    if (f.path().extension() != ".wav" || name.rfind("music", 0) == 0) continue;
    SCOPED_TRACE(name);
    auto clip = std::static_pointer_cast<AudioClip>(e.asset(AudioClip::kAssetKind, name));
    ASSERT_TRUE(clip);
    double sum = 0;
    size_t sounding = 0;
    // Samples of 65 or less, about 54 dB below full scale, count as silence. Leaving them out
    // keeps a long quiet tail from pulling the average down and hiding a loud start.
    for (int16_t s : clip->samples())
      if (std::abs(int(s)) > 65) sum += double(s) * s, ++sounding;
    // Guards the division below against a clip with no sounding samples.
    ASSERT_GT(sounding, 0u);
    // Root mean square in decibels against full scale. The limit of -10.9 corresponds to an RMS of
    // about 9340 out of 32767.
    EXPECT_LE(20 * std::log10(std::sqrt(sum / sounding) / 32767), -10.9);
    ++effects;
  }
  // The 23 clips less the seven music tracks. The exact count also fails if the directory walk
  // finds too few files, in which case the loop would have checked little.
  EXPECT_EQ(effects, 16);
}

TEST(SoundClips, CommittedClipsAreWhatTheGeneratorMakes) {
  auto out = tempDir("gen_sounds");
  // The paths are put in single quotes so the shell keeps spaces in them. Standard output is
  // dropped, while error output still reaches the test log.
  std::string cmd = "python3 '" GAME_SOURCE_DIR "/tools/gen-sounds' '" + out.string() + "' > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  int compared = 0;
  for (auto& f : std::filesystem::directory_iterator(out)) {
    auto committed = std::filesystem::path(GAME_SOURCE_DIR) / "content" / "sounds" / f.path().filename();
    ASSERT_TRUE(std::filesystem::exists(committed)) << committed;
    std::ifstream a(f.path(), std::ios::binary), b(committed, std::ios::binary);
    std::string sa((std::istreambuf_iterator<char>(a)), {}), sb((std::istreambuf_iterator<char>(b)), {});
    // Compared as a plain true or false, because an equality macro would print two whole binary
    // files on a mismatch.
    EXPECT_TRUE(sa == sb) << f.path().filename() << " differs from the generator's output";
    ++compared;
  }
  // Without a count, a generator that succeeded but wrote nothing would pass, since the loop would
  // never run.
  EXPECT_EQ(compared, 23);
  std::filesystem::remove_all(out);
}

TEST(WavReader, ReadsPcmAndRejectsWhatItCannotPlay) {
  auto dir = tempDir("wav_reader");
  // 8-bit unsigned: 0 is the most negative sample, 128 silence.
  auto eight = wavHeader(1, 1, 11025, 8, 4);
  // Widening to 16 bits moves the centre to zero and multiplies by 256: 0 becomes (0 - 128) * 256
  // = -32768 and 128 becomes 0.
  eight.insert(eight.end(), {0, 128, 255, 128});
  writeBytes(dir / "eight.wav", eight);
  std::string err;
  auto c = AudioClip::loadWav(dir / "eight.wav", &err);
  ASSERT_TRUE(c) << err;
  EXPECT_EQ(c->sampleRate(), 11025);
  ASSERT_EQ(c->samples().size(), 4u);
  EXPECT_EQ(c->samples()[0], -32768);
  EXPECT_EQ(c->samples()[1], 0);
  // The clip takes its name from the file name without the extension.
  EXPECT_EQ(c->name(), "eight");

  auto stereo = wavHeader(1, 2, 22050, 16, 8);
  // Eight bytes are four 16-bit samples with the values 1 to 4. Two channels share them, so the
  // clip is two frames long.
  stereo.insert(stereo.end(), {1, 0, 2, 0, 3, 0, 4, 0});
  writeBytes(dir / "stereo.wav", stereo);
  c = AudioClip::loadWav(dir / "stereo.wav", &err);
  ASSERT_TRUE(c) << err;
  EXPECT_EQ(c->frames(), 2u);

  // A file the reader must refuse, with a piece of text that its error has to contain.
  struct Bad {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* says;
  };
  // The header promises 1000 bytes of samples but four follow, so a reader that trusted the length
  // would run off the end of the buffer.
  auto truncated = wavHeader(1, 1, 22050, 16, 1000);
  truncated.insert(truncated.end(), {1, 2, 3, 4});
  // Apart from the plain text and the truncated file, these headers are well formed but describe a
  // format that cannot be played: float samples, 24 bits or six channels.
  const Bad bad[] = {
      {"text.wav", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "RIFF"},
      {"float.wav", wavHeader(3, 1, 22050, 32, 0), "PCM"},
      {"deep.wav", wavHeader(1, 1, 22050, 24, 0), "16-bit"},
      {"truncated.wav", truncated, "past the end"},
      {"surround.wav", wavHeader(1, 6, 22050, 16, 0), "mono or stereo"},
  };
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    writeBytes(dir / b.name, b.bytes);
    // Cleared so that a message left by the previous case cannot satisfy the check below.
    err.clear();
    EXPECT_FALSE(AudioClip::loadWav(dir / b.name, &err));
    EXPECT_NE(err.find(b.says), std::string::npos) << err;
  }
  EXPECT_FALSE(AudioClip::loadWav(dir / "missing.wav", &err));
  std::filesystem::remove_all(dir);
}

// Gives each test its own engine, so the play record starts empty and voices do not carry over.
// The tests count frames as time: a headless frame lasts 1/60 s, so 0.5 s of sound is 30 frames.
class AudioTest : public ::testing::Test {
protected:
  void SetUp() override {
    engine_ = std::make_unique<Engine>(headless());
    // The subsystem belongs to the engine, and this pointer is good for as long as engine_ lives.
    audio_ = engine_->subsystem<Audio>();
    ASSERT_NE(audio_, nullptr);
    ASSERT_FALSE(audio_->deviceOpen());
    engine_->runFrames(1);
  }

  // Creates an object with one audio source on it. The fields are set before the component is
  // added, because adding it to an active object can start playback at once. The engine's object
  // owns the source, so the reference is void once that object is destroyed.
  AudioSource& source(const std::string& name, Asset<AudioClip> clip, bool playOnAwake = false, bool loop = false) {
    auto& o = engine_->createObject(name);
    auto s = std::make_unique<AudioSource>();
    s->clip = std::move(clip);
    s->playOnAwake = playOnAwake;
    s->loop = loop;
    return static_cast<AudioSource&>(o.addComponent(std::move(s)));
  }

  std::unique_ptr<Engine> engine_;
  Audio* audio_ = nullptr;
};

TEST_F(AudioTest, PlayIsRecordedWithClipFrameAndSource) {
  auto& s = source("Hero", tone("sword", 0.3));
  engine_->runFrames(4);
  s.play();
  ASSERT_EQ(audio_->played().size(), 1u);
  const PlayedClip& p = audio_->played()[0];
  EXPECT_EQ(p.clip, "sword");
  // play() records at the moment of the call, so the entry carries the current frame without
  // another frame being run.
  EXPECT_EQ(p.frame, engine_->time().frameCount);
  EXPECT_EQ(p.object, "Hero");
  EXPECT_FALSE(p.loop);
  s.play();
  // The count is of starts, so the second play() adds one although it reuses the same voice.
  EXPECT_EQ(audio_->playCount("sword"), 2);
  EXPECT_EQ(audio_->activeVoices(), 1);  // play() restarts, it does not layer
}

TEST_F(AudioTest, IsPlayingFollowsTheClipLengthInRealTime) {
  auto& s = source("Goal", tone("win", 0.5));
  s.play();
  engine_->setTimeScale(0);  // a paused game does not stop its sounds
  // The clip lasts 30 frames. After 29 it still sounds, and the next one ends it, which pins the
  // length to the exact frame even though scaled time stands still.
  engine_->runFrames(29);
  EXPECT_TRUE(s.isPlaying());
  engine_->runFrames(1);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(audio_->activeVoices(), 0);
  s.play();
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioTest, LoopPlaysUntilStopped) {
  auto& s = source("Music", tone("music", 0.2), false, true);
  s.play();
  // Sixty frames are one second, five times round the 0.2 s clip.
  engine_->runFrames(60);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(audio_->playCount("music"), 1);  // one start, however many rounds
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  engine_->runFrames(1);
  EXPECT_EQ(audio_->activeVoices(), 0);
}

TEST_F(AudioTest, PauseHoldsThePlace) {
  auto& s = source("Hero", tone("blade", 0.5));
  s.play();
  // Uses up 15 of the clip's 30 frames. The 60 paused frames would more than finish it if they
  // counted, yet after unPause() it takes exactly 15 more to end.
  engine_->runFrames(15);
  s.pause();
  EXPECT_FALSE(s.isPlaying());
  engine_->runFrames(60);
  s.unPause();
  EXPECT_TRUE(s.isPlaying());
  engine_->runFrames(14);
  EXPECT_TRUE(s.isPlaying());
  engine_->runFrames(1);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenTheSourceBecomesActive) {
  auto& awake = source("Background", tone("music", 1), true, true);
  // No frame has run since the source was added, so the start happens inside addComponent().
  EXPECT_TRUE(awake.isPlaying());
  EXPECT_EQ(audio_->playCount("music"), 1);

  auto& parent = engine_->createObject("Page");
  // The parent is switched off before the child gets its source, because otherwise the click would
  // start as soon as it was added. playOnAwake is left at its default, which is on.
  parent.setActive(false);
  auto& o = engine_->createObject("Click", &parent);
  auto s = std::make_unique<AudioSource>();
  s->clip = tone("click", 0.05);
  auto& clickSrc = static_cast<AudioSource&>(o.addComponent(std::move(s)));
  EXPECT_EQ(audio_->playCount("click"), 0);  // inactive: nothing yet
  parent.setActive(true);
  EXPECT_EQ(audio_->playCount("click"), 1);
  EXPECT_TRUE(clickSrc.isPlaying());
  parent.setActive(false);  // hiding the object stops its sound
  EXPECT_FALSE(clickSrc.isPlaying());
}

TEST_F(AudioTest, DestroyedSourceFreesItsVoice) {
  auto& s = source("Enemy", tone("hit", 1), false, true);
  s.play();
  s.playOneShot(tone("coin", 1));
  // The source's own clip and the one-shot take a voice each.
  EXPECT_EQ(audio_->activeVoices(), 2);
  // The looping clip would not end by itself and the coin lasts a full second, so both voices
  // being gone after a single frame must come from the destruction.
  engine_->destroy(&s.object());
  engine_->runFrames(1);
  EXPECT_EQ(audio_->activeVoices(), 0);
}

TEST_F(AudioTest, OneShotsLayerAndIgnoreStop) {
  auto& s = source("Manager", tone("sword", 0.5));
  s.play();
  s.playOneShot(tone("coin", 0.5), 0.5f);
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  // The voice left is the one-shot. stop() reaches only the clip started by play().
  EXPECT_EQ(audio_->activeVoices(), 1);
  ASSERT_EQ(audio_->played().size(), 2u);
  // Entries are kept in the order of the calls, so the second is the one-shot, recorded at the
  // volume passed to it.
  EXPECT_FLOAT_EQ(audio_->played()[1].volume, 0.5f);
}

TEST_F(AudioTest, SourceWithoutClipPlaysNothing) {
  // An empty asset stands for a source that never had a clip assigned. Playing it must neither
  // fail nor leave an entry in the record.
  auto& s = source("Empty", {});
  s.play();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(audio_->played().empty());
}

TEST_F(AudioTest, SourcesComeFromSceneFilesWithTheirClips) {
  auto dir = tempDir("audio_scene");
  // The music object says nothing of playOnAwake and so starts with the scene, while the coin
  // turns it off and stays silent. The clip names refer to the game's own sounds.
  std::ofstream(dir / "Sounds.json") << R"({"name": "Sounds", "objects": [
    {"name": "MusicBG", "components": [{"type": "AudioSource", "clip": "music", "loop": true, "volume": 0.6}]},
    {"name": "Coin", "components": [{"type": "AudioSource", "clip": "coin", "playOnAwake": false}]}]})";
  std::ofstream(dir / "Broken.json") << R"({"name": "Broken", "objects": [
    {"name": "X", "components": [{"type": "AudioSource", "clip": "no-such-sound"}]}]})";
  ASSERT_TRUE(engine_->loadSceneFile(dir / "Sounds.json"));
  engine_->runFrames(1);
  auto* music = engine_->find("MusicBG")->getComponent<AudioSource>();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FLOAT_EQ(music->volume, 0.6f);
  EXPECT_EQ(audio_->playCount("music"), 1);
  EXPECT_EQ(audio_->playCount("coin"), 0);
  // One unknown clip name makes the whole scene fail to load, so the mistake shows at loading and
  // not as a missing sound later.
  EXPECT_FALSE(engine_->loadSceneFile(dir / "Broken.json"));
  std::filesystem::remove_all(dir);
}

// A recorder in place of the mixer hears each start on its frame at the
// level every bus applies, and what sounds at the end of each frame.
TEST_F(AudioTest, RecorderHearsStartsAtTheirBusLevels) {
  // The audio subsystem takes ownership of the recorder and returns a reference to it. It must be
  // in place before the first play() for that start to be heard.
  auto& rec = audio_->useBackend(std::make_unique<RecordingAudioBackend>());
  audio_->setBusVolume(AudioBus::effects, 0.5f);
  audio_->setBusVolume(AudioBus::music, 0.25f);
  auto& jump = source("Hero", tone("jump", 0.1));
  jump.volume = 0.8f;
  auto& music = source("Music", tone("music", 1), false, true);
  // This flag puts the source on the music bus; without it a source follows the effects level, as
  // the jump does.
  music.music = true;
  engine_->runFrames(2);
  // Taken before the frame runs, because a start belongs to the frame in which play() was called.
  int64_t at = engine_->time().frameCount;
  jump.play();
  music.play();
  engine_->runFrames(1);
  ASSERT_EQ(rec.starts().size(), 2u);
  EXPECT_EQ(rec.starts()[0].frame, at);
  // The source's volume times its bus level: 0.8 * 0.5 = 0.4 for the jump, and 1 * 0.25 for the
  // music.
  EXPECT_FLOAT_EQ(rec.starts()[0].volume, 0.4f);
  EXPECT_FLOAT_EQ(rec.starts()[1].volume, 0.25f);
  EXPECT_TRUE(rec.starts()[1].loop);

  // The effects level leaves the music alone, and changes reach voices playing.
  audio_->setBusVolume(AudioBus::effects, 0);
  audio_->setBusVolume(AudioBus::music, 1);
  engine_->runFrames(1);
  auto heard = rec.frames().at(engine_->time().frameCount);
  // The jump lasts six frames and two have passed, so it is still listed. A voice at level zero
  // keeps running and is reported with volume 0.
  ASSERT_EQ(heard.size(), 2u);
  std::map<std::string, float> level;
  // Looked up by clip name, so the test does not depend on the order in which the recorder lists
  // voices.
  for (auto& s : heard) level[s.clip] = s.volume;
  EXPECT_FLOAT_EQ(level["jump"], 0.0f);
  EXPECT_FLOAT_EQ(level["music"], 1.0f);
  EXPECT_FLOAT_EQ(audio_->levelOf("music"), 1.0f);

  // A finished clip and a stopped one are gone from the next frame's list.
  engine_->runFrames(6);
  music.stop();
  engine_->runFrames(1);
  // The map is sorted by frame, so its last entry is the newest frame. That entry exists even when
  // nothing sounds; it just holds an empty list.
  EXPECT_TRUE(rec.frames().rbegin()->second.empty());
}

// A source with a fade time comes in and goes out over it; a scene's music
// gone with its scene fades out under the next one's, and the same tune in
// the next scene carries on instead of starting again.
TEST_F(AudioTest, MusicFadesInOutAndCarriesOnIntoTheSameTune) {
  auto& rec = audio_->useBackend(std::make_unique<RecordingAudioBackend>());
  auto tune = tone("music_run", 2);
  // Makes a looping source on the music bus with a fade of 0.5 s, or 30 frames. playOnAwake stays
  // off because the bus and the fade are set after the source is added, and a start before that
  // would miss them.
  auto musicSource = [&](const std::string& name, Asset<AudioClip> clip) -> AudioSource& {
    auto& s = source(name, std::move(clip), false, true);
    s.music = true;
    s.fade = 0.5f;
    return s;
  };
  auto& first = musicSource("First", tune);
  first.play();
  EXPECT_FLOAT_EQ(rec.starts().back().volume, 0.0f) << "starts silent";
  engine_->runFrames(15);
  // Fifteen of the 30 fade frames have passed, so the level is about half. The slack covers one
  // frame more or less.
  EXPECT_NEAR(audio_->levelOf("music_run"), 0.5f, 0.05f);
  engine_->runFrames(20);
  // After 35 frames the fade is over and the level rests at exactly 1, without going past it.
  EXPECT_FLOAT_EQ(audio_->levelOf("music_run"), 1.0f);

  // Its object goes (a scene switch): it fades out and the same tune takes it back.
  engine_->destroy(&first.object());
  // Ten frames into the way out the level should be near 1 - 10/30, or 0.67. The bounds are wide,
  // but they exclude both a sudden cut and a fade that has not begun.
  engine_->runFrames(10);
  float going = audio_->levelOf("music_run");
  EXPECT_GT(going, 0.5f);
  EXPECT_LT(going, 0.9f);
  auto& second = musicSource("Second", tune);
  second.play();
  // The fading voice is taken over by the new source, so no second start is recorded and the tune
  // does not jump back to its beginning.
  EXPECT_EQ(audio_->playCount("music_run"), 1) << "the tune carries on";
  EXPECT_TRUE(second.isPlaying());
  // Longer than a full fade, so the level is back at 1 from wherever the way out had reached.
  engine_->runFrames(40);
  EXPECT_FLOAT_EQ(audio_->levelOf("music_run"), 1.0f);

  // Another tune: the two cross, and the old one is gone after its fade.
  auto& third = musicSource("Third", tone("music_map", 2));
  second.stop();
  // The source reports that it has stopped at once, although its voice goes on sounding until the
  // fade ends.
  EXPECT_FALSE(second.isPlaying());
  third.play();
  engine_->runFrames(15);
  // Halfway through the fade both tunes are near 0.5. Requiring more than 0.2 of each shows that
  // they overlap with no gap of silence.
  EXPECT_GT(audio_->levelOf("music_run"), 0.2f);
  EXPECT_GT(audio_->levelOf("music_map"), 0.2f);
  engine_->runFrames(20);
  // A clip with no voice left has level 0, so the voice count below is what shows that the old
  // tune is gone and not merely silent.
  EXPECT_FLOAT_EQ(audio_->levelOf("music_run"), 0.0f);
  EXPECT_FLOAT_EQ(audio_->levelOf("music_map"), 1.0f);
  EXPECT_EQ(audio_->activeVoices(), 1);
  // The recorder must agree with the subsystem's own count of voices.
  EXPECT_EQ(rec.frames().rbegin()->second.size(), 1u);
}

// With a device (SDL's dummy driver here) the clips go through SDL2_mixer,
// and the record and the timing are the same as headless.
TEST(AudioDevice, MixerPlaysAndRecordsLikeHeadless) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The driver is chosen through the environment, which has to be set before the engine is built,
  // as that is when the device is opened.
  EngineOptions o = headless();
  o.headless = false;
  Engine e(o);
  Audio* audio = e.subsystem<Audio>();
  ASSERT_NE(audio, nullptr);
  // A machine where even the dummy driver fails has nothing to test here, so the case is skipped
  // and not failed.
  if (!audio->deviceOpen()) GTEST_SKIP() << "SDL's dummy audio driver did not open";
  auto& obj = e.createObject("Hero");
  auto& s = obj.addComponent<AudioSource>();
  s.playOnAwake = false;
  // An asset is a name together with its loaded clip. The real sword clip is used, fetched by hand
  // because no scene file is there to resolve the name.
  s.clip = {"sword", std::static_pointer_cast<AudioClip>(e.asset(AudioClip::kAssetKind, "sword"))};
  ASSERT_TRUE(s.clip);
  s.play();
  // The clip has its mixer form once it has been played, which shows that it went through the
  // mixer and was not only recorded.
  EXPECT_NE(s.clip->mixerChunk(), nullptr);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(audio->playCount("sword"), 1);
  // The clip's length in frames is cut to a whole number, so one more is added to pass the end: a
  // length of 0.31 s gives 18.6, then 18, then 19 frames.
  e.runFrames(static_cast<int>(s.clip->length() * 60) + 1);
  EXPECT_FALSE(s.isPlaying());
  ::unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioTest, HiddenOrSwitchedOffSourceStaysSilent) {
  auto& s = source("WinPage", tone("win", 0.5));
  s.object().setActive(false);
  // Emptied first, so the message found below must come from the two plays on the hidden object.
  Log::clear();
  s.play();
  s.playOneShot(tone("coin", 0.2));
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(audio_->played().empty());
  EXPECT_TRUE(Log::contains("WinPage"));
  s.object().setActive(true);
  // Tests the second way to silence a source: its object is active again, but the component itself
  // is switched off. Becoming active started nothing, as this source does not play on awake.
  s.setEnabled(false);
  s.play();
  EXPECT_TRUE(audio_->played().empty());
  s.setEnabled(true);
  s.play();
  // Once both switches are on, play() works again. The count of one also shows that the refused
  // calls were dropped and not saved up for later.
  EXPECT_EQ(audio_->playCount("win"), 1);
}
