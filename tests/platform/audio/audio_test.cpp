/*
 * Checks audio playback from decibel arithmetic up to scene components, and clip reading from WAV,
 * Ogg and named sources. Source tests load a one-component scene, step the engine by fixed frames
 * and then read the source's state or the output peak, so their results depend on exact frame
 * counts. Mixer tests leave the engine out: they send commands straight to a VoiceMixer, render
 * blocks and inspect the samples. Clip tests compare decoded lengths and levels with inputs built
 * in the test or read from its data folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_clip_library.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/voice_mixer.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace {

using eng::AudioMixer;
using eng::AudioSource;

// Thirty of these steps make 0.5 s, the length of several test tones; the step counts below are
// chosen just before and just after such ends.
constexpr double kFrame = 1.0 / 60.0;

// ---- the mixer's decibels -----------------------------------------------------------------------

TEST(AudioMixerDb, MapsDecibelsToGain) {
    struct Row {
        float db, gain;
    };
    // Gain is 10^(dB/20), so -6.0206 gives 0.5. At -80 the formula would give 0.0001, ten times
    // the tolerance, so the last two rows pass only if the floor is treated as true silence.
    const Row rows[] = {{0, 1},   {-6.0206f, 0.5f}, {-20, 0.1f}, {20, 10}, {-79.9f, 0.000101f},
                        {-80, 0}, {-120, 0}};
    for (const Row& r : rows)
        EXPECT_NEAR(AudioMixer::dbToLinear(r.db), r.gain, 1e-5) << r.db << " dB";
    // Zero gain has no finite logarithm, so the answer is the floor instead of minus infinity.
    EXPECT_EQ(AudioMixer::linearToDb(0), -80);
    EXPECT_NEAR(AudioMixer::linearToDb(0.5f), -6.0206f, 1e-3);
}

TEST(AudioMixerDb, ExposedParametersClampAndChainThroughMaster) {
    AudioMixer m;
    float v = 1;
    EXPECT_TRUE(m.setFloat("MusicVolume", -6.0206f));
    EXPECT_TRUE(m.getFloat("MusicVolume", v));
    EXPECT_FLOAT_EQ(v, -6.0206f);
    EXPECT_TRUE(m.setFloat("SoundVolume", -200));
    EXPECT_TRUE(m.getFloat("SoundVolume", v));
    EXPECT_EQ(v, -80) << "kept at the floor";
    // An exact zero: the stored floor has to mean silence, not a very small gain.
    EXPECT_EQ(m.groupGain(AudioMixer::SoundEffects), 0);
    m.setFloat("MasterVolume", -6.0206f);
    // Both volumes are at half gain, and a group's gain includes the master's: 0.5 × 0.5 = 0.25.
    EXPECT_NEAR(m.groupGain(AudioMixer::Music), 0.25f, 1e-4) << "master × music";
    // The capture has to exist before the two failing calls, as it counts their log lines. One
    // warning is expected for the pair, not one for each call.
    eng::log::LogCapture quiet;
    EXPECT_FALSE(m.setFloat("Volume", 0));
    EXPECT_FALSE(m.getFloat("Volume", v));
    EXPECT_EQ(quiet.count(eng::log::Level::Warning, "\"Volume\""), 1);
}

// ---- sources on the null device
// ---------------------------------------------------------------------

class AudioSourceTest : public test::EngineFixture {
  protected:
    // Puts the given text into the scene's JSON right after a comma, so it must hold at least one
    // complete "key": value member and no trailing comma.
    AudioSource& load(const std::string& fields) {
        loadSceneText(
            R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioSource", )" + fields +
            "}]}]}");
        auto* s = find("Speaker")->getComponent<AudioSource>();
        EXPECT_NE(s, nullptr);
        return *s;
    }
    // Asking for the peak can have an effect: on the null device it makes the samples of a
    // deferred clip, so a test that counts how often a clip is made must check its count before
    // calling this.
    float peak() { return eng::AudioSystem::of(engine())->lastPeak(); }
};

TEST_F(AudioSourceTest, ClipEndsAfterItsLengthOnRealTime) {
    // A scale of 0 or 0.25 would freeze or stretch the sound if it followed game time; the same
    // frame counts must hold for all three scales.
    for (float timeScale : {1.f, 0.f, 0.25f}) {
        SCOPED_TRACE(timeScale);
        restart();
        engine().setTimeScale(timeScale);
        AudioSource& s = load(R"("clip": "tone:440:0.5")");
        ASSERT_TRUE(s.isPlaying()) << "playOnAwake";
        // 29 frames are 0.483 s, one frame short of the end; the next step reaches 0.5 s, and the
        // time then reads 0 instead of staying at the clip's length.
        stepFrames(29, kFrame);
        EXPECT_TRUE(s.isPlaying());
        EXPECT_NEAR(s.time(), 29 * kFrame, 1e-3);
        stepFrames(1, kFrame);
        EXPECT_FALSE(s.isPlaying()) << "0.5 s of real time have passed";
        EXPECT_EQ(s.time(), 0);
    }
}

TEST_F(AudioSourceTest, PausedSourceIsNotPlayingAndHoldsItsPlace) {
    AudioSource& s = load(R"("clip": "tone:440:0.5")");
    stepFrames(12, kFrame);
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    // Taken after the pause and compared exactly a full second later, so even a tiny drift while
    // paused fails.
    const double at = s.time();
    EXPECT_NEAR(at, 0.2, 1e-3);
    stepFrames(60, kFrame);
    EXPECT_EQ(s.time(), at);
    s.unPause();
    EXPECT_TRUE(s.isPlaying());
    // 12 frames were played before the pause, which leaves 18. After 16 more the source is at 28
    // of 30 and still sounding; the last 4 go two past the end, leaving room for the ramps.
    stepFrames(16, kFrame);
    EXPECT_TRUE(s.isPlaying());
    stepFrames(4, kFrame);
    EXPECT_FALSE(s.isPlaying())
        << "ends after the rest of its length (a few ramp samples later at most)";
}

TEST_F(AudioSourceTest, PlayRestartsStopSilencesLoopRepeats) {
    AudioSource& s = load(R"("clip": "tone:440:0.5", "loop": true)");
    // Two seconds are four rounds of the half-second clip, so a position below 0.5 shows that the
    // time wraps.
    stepSeconds(2, kFrame);
    EXPECT_TRUE(s.isPlaying()) << "a loop never ends";
    EXPECT_LT(s.time(), 0.5);
    s.play();
    // One frame after a restart the position is about 0.017 s, just under the limit checked next.
    stepFrames(1, kFrame);
    EXPECT_LT(s.time(), 0.02) << "play starts again from the beginning";
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0);
    // The first block after the stop may still carry the fade-out, so the peak is read from the
    // second.
    stepFrames(2, kFrame);
    EXPECT_EQ(peak(), 0) << "silent once the fade-out is over";
}

TEST_F(AudioSourceTest, PitchChangesSpeed) {
    AudioSource& s = load(R"("clip": "tone:440:1", "pitch": 2)");
    // At double speed the one-second tone lasts 30 frames: it must still play at 29 and be over at
    // 31.
    stepFrames(29, kFrame);
    EXPECT_TRUE(s.isPlaying());
    stepFrames(2, kFrame);
    EXPECT_FALSE(s.isPlaying()) << "twice as fast: half the time";
}

TEST_F(AudioSourceTest, GroupVolumesReachTheOutput) {
    AudioSource& s = load(R"("clip": "tone:440:2", "outputAudioMixerGroup": "Music")");
    stepFrames(3, kFrame);
    EXPECT_NEAR(peak(), 0.5f, 0.01f) << "the tone is at half level";
    AudioMixer::main()->setFloat("MusicVolume", -6.0206f);
    // A volume change is ramped, so the first block can still hold louder samples; the second
    // shows the settled level, 0.5 × 0.5 = 0.25. The later changes wait two frames for the same
    // reason.
    stepFrames(2, kFrame);
    EXPECT_NEAR(peak(), 0.25f, 0.01f);
    AudioMixer::main()->setFloat("SoundVolume", -80);
    stepFrames(2, kFrame);
    EXPECT_NEAR(peak(), 0.25f, 0.01f) << "another group";
    AudioMixer::main()->setFloat("MusicVolume", -80);
    stepFrames(2, kFrame);
    EXPECT_EQ(peak(), 0) << "−80 dB is silence";
    EXPECT_TRUE(s.isPlaying()) << "a muted source still plays on";
}

TEST_F(AudioSourceTest, DisablingStopsAndFieldsChangeWhilePlaying) {
    AudioSource& s = load(R"("clip": "tone:440:2")");
    stepFrames(2, kFrame);
    // Written as a plain field with no call to announce it; the playing voice has to take the new
    // value over in the following frames.
    s.volume = 0.5f;
    stepFrames(2, kFrame);
    EXPECT_NEAR(peak(), 0.25f, 0.01f);
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, BadClipNamesAreSceneErrors) {
    // In turn: a sound name that is not registered, a file that does not exist, a path that climbs
    // out with "..", and a tone with a negative frequency.
    for (const char* clip :
         {"sound:NoSuchSound", "Audio/missing.wav", "../outside.wav", "tone:-5:1"}) {
        SCOPED_TRACE(clip);
        auto r = loadSceneText(
            std::string(
                R"({"objects": [{"name": "S", "components": [{"type": "AudioSource", "clip": ")") +
            clip + R"("}]}]})");
        EXPECT_GT(r.errors, 0);
        // The scene must still be able to run a frame after its clip was refused.
        stepFrames(1);
    }
}

// ---- the mixing core: no clicks
// -----------------------------------------------------------------------

TEST(VoiceMixer, StartStopRestartAndPauseAreRamped) {
    // A constant clip turns any jump of the gain into a visible step in the output.
    auto clip = std::make_shared<eng::AudioClip>("dc", 1, 48000, std::vector<float>(48000, 0.8f));
    // The same rate as the clip's, so at normal speed no resampling disturbs the constant level.
    eng::VoiceMixer mixer(48000);
    std::vector<float> out;
    // Appends every block to one stereo buffer, so that a jump at the border between two blocks is
    // seen as well.
    auto render = [&](int frames) {
        std::vector<float> block(size_t(frames) * 2);
        mixer.render(block.data(), frames);
        out.insert(out.end(), block.begin(), block.end());
    };
    auto send = [&](eng::VoiceCommand::Type t, uint32_t gen = 0) {
        eng::VoiceCommand c;
        c.type = t;
        c.generation = gen;
        // Only a Play carries a clip, handed over as a raw pointer that the test does not delete.
        if (t == eng::VoiceCommand::Type::Play) c.clip = new eng::ClipHolder(clip);
        ASSERT_TRUE(mixer.send(c));
    };
    using T = eng::VoiceCommand::Type;
    // The five blocks use 5000 frames of a 48000-frame clip, so its end is never reached and every
    // change of level comes from a command.
    send(T::Play, 1);
    render(1000);
    send(T::Play, 2);  // restart while sounding
    render(1000);
    send(T::Pause);
    render(1000);
    send(T::Resume);
    render(1000);
    send(T::Stop);
    render(1000);
    float maxStep = 0, peak = 0;
    // Samples are interleaved, so a stride of two compares each left sample with the left sample
    // before it.
    for (size_t i = 2; i < out.size(); i += 2) {
        maxStep = std::max(maxStep, std::fabs(out[i] - out[i - 2]));
        peak = std::max(peak, out[i]);
    }
    EXPECT_NEAR(peak, 0.8f, 1e-4);
    // A linear ramp from 0 to 0.8 over kRampFrames frames moves by 0.8 / kRampFrames per frame;
    // the small extra covers float rounding.
    EXPECT_LE(maxStep, 0.8f / eng::VoiceMixer::kRampFrames + 1e-4);
    EXPECT_EQ(out.back(), 0);
    EXPECT_EQ(mixer.startedGeneration(0), 2u);
    mixer.collectGarbage();
}

TEST(VoiceMixer, SilentAdvanceMatchesTheMix) {
    // The null device moves voices on without mixing them. Two mixers get the same
    // commands, one mixes and one advances: after every block the positions, starts and
    // ends agree exactly and the advance's level on demand is the mixed block's peak.
    std::vector<float> wave(997);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = 0.9f * std::sin(float(i) * 0.07f);
    auto shortLoop = std::make_shared<eng::AudioClip>("loop", 1, 32000, wave);
    std::vector<float> stereo(2 * 5000);
    for (size_t i = 0; i < stereo.size(); ++i)
        stereo[i] = (i % 2 ? -0.4f : 0.6f) * std::cos(float(i) * 0.01f);
    auto longClip = std::make_shared<eng::AudioClip>("stereo", 2, 44100, stereo);
    using T = eng::VoiceCommand::Type;
    // One command for one slot. Rows that share a block are sent in table order before that block
    // is processed.
    struct Step {
        int block;  // the commands go in before this block
        T type;
        int slot;
        std::shared_ptr<eng::AudioClip> clip;
        eng::VoiceParams params;
        double seconds;
    };
    const eng::VoiceParams loopAt23{0.7f, 2.f / 3, true, 0}, fast{1, 2.2f, false, 1},
        quiet{0.3f, 1, false, 0};
    const std::vector<Step> steps = {
        {0, T::Play, 0, shortLoop, loopAt23, 0},  // wraps several times per block
        {0, T::Play, 1, longClip, fast, 0.02},    // ends inside a block
        {2, T::Params, 0, nullptr, quiet, 0},     // a gain ramp
        {3, T::Seek, 0, nullptr, {}, 0.01},
        {4, T::Pause, 0, nullptr, {}, 0},
        {5, T::Resume, 0, nullptr, {}, 0},
        {6, T::Play, 1, longClip, quiet, 0.05},  // a new play on the ended slot
        {7, T::Play, 1, longClip, fast, 0},      // a restart while sounding
        {9, T::Stop, 0, nullptr, {}, 0},
    };
    eng::VoiceMixer mixed(48000), advanced(48000);
    uint32_t generation = 0;
    for (int block = 0; block < 16; ++block) {
        SCOPED_TRACE(block);
        for (const Step& st : steps) {
            if (st.block != block) continue;
            eng::VoiceCommand c;
            c.type = st.type;
            c.slot = uint16_t(st.slot);
            c.params = st.params;
            c.seconds = st.seconds;
            // Counted once per Play and outside the loop over the mixers, so both get the same
            // number and their started and ended generations can be compared.
            if (st.type == T::Play) c.generation = ++generation;
            for (eng::VoiceMixer* m : {&mixed, &advanced}) {
                // Each mixer gets a holder of its own, since a holder is given away with the
                // command and must not be shared by two receivers.
                if (st.clip) c.clip = new eng::ClipHolder(st.clip);
                ASSERT_TRUE(m->send(c));
            }
        }
        // Grows from 700 to 2155 frames, so commands and clip ends fall at changing places within
        // the blocks.
        const int frames = 700 + 97 * block;  // uneven blocks
        std::vector<float> out(size_t(frames) * 2);
        mixed.render(out.data(), frames);
        advanced.advance(frames);
        float peak = 0;
        for (float v : out)
            peak = std::max(peak, std::fabs(v));
        // Compared exactly, without a tolerance. It has to be asked before collectGarbage, after
        // which the advanced level reads 0.
        EXPECT_EQ(advanced.advancedPeak(), peak);
        EXPECT_EQ(advanced.activeVoices(), mixed.activeVoices());
        for (int slot : {0, 1}) {
            EXPECT_EQ(advanced.position(slot), mixed.position(slot)) << slot;
            EXPECT_EQ(advanced.startedGeneration(slot), mixed.startedGeneration(slot)) << slot;
            EXPECT_EQ(advanced.endedGeneration(slot), mixed.endedGeneration(slot)) << slot;
        }
        // The loop cannot end by itself and is silenced by the Stop at block 9; slot 1 plays
        // without looping and has run out by now.
        if (block == 12) {
            EXPECT_EQ(peak, 0) << "everything has ended or stopped";
        }
        mixed.collectGarbage();
        advanced.collectGarbage();
        EXPECT_EQ(advanced.advancedPeak(), 0) << "the block's clips may be gone";
    }
    EXPECT_GE(mixed.endedGeneration(1), 1u);
}

TEST_F(AudioSourceTest, NobodyHearsTheNullDeviceSoASongIsNotMade) {
    // A song's length is known beforehand: it plays and ends on time without its samples
    // being made, until something asks what the device would have played.
    int made = 0;
    eng::AudioClipLibrary::add("song:Deferred", [&made] {
        // The frame count is passed in, 32000 at 32000 Hz, so the clip's one-second length is
        // known without calling the inner function.
        return std::make_shared<eng::AudioClip>("song:Deferred", 1, 32000, size_t(32000), [&made] {
            ++made;
            return std::vector<float>(100, 0.5f);  // short: the rest is silence
        });
    });
    AudioSource& s = load(R"("clip": "song:Deferred")");
    ASSERT_TRUE(s.clip);
    stepFrames(30, kFrame);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 30 * kFrame, 1e-3);
    EXPECT_EQ(made, 0);
    // The 100 samples cover about 3 ms and the position is near 0.5 s, so the peak is zero
    // although asking for it makes the clip.
    EXPECT_EQ(peak(), 0.f) << "asked for: made now, and this block is past the sound";
    EXPECT_EQ(made, 1);
    EXPECT_EQ(s.clip->samples().size(), 32000u) << "padded to the known length";
    // Back at the start, the next block covers the 100 audible samples and the peak is their
    // level.
    s.setTime(0);
    stepFrames(1, kFrame);
    EXPECT_NEAR(peak(), 0.5f, 1e-4);
    // With the frame before, this makes 59 of the 60 frames in the clip's second; two more pass
    // the end.
    stepFrames(58, kFrame);
    EXPECT_TRUE(s.isPlaying());
    stepFrames(2, kFrame);
    EXPECT_FALSE(s.isPlaying()) << "ends after its length (a few ramp samples later at most)";
    EXPECT_EQ(made, 1);
}

// ---- WAV files
// -------------------------------------------------------------------------------------------

TEST(AudioClipWav, WritesAndReadsBack) {
    std::vector<float> s;
    for (int i = 0; i < 2000; ++i)
        s.push_back(std::sin(float(i) * 0.05f) * 0.9f);
    eng::AudioClip clip("x", 2, 22050, s);
    const test::TempDir tmp;
    const auto path = tmp / "clip.wav";
    ASSERT_TRUE(clip.writeWav(path).ok());
    auto back = eng::AudioClip::loadWav(path);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value()->channels(), 2);
    EXPECT_EQ(back.value()->sampleRate(), 22050);
    ASSERT_EQ(back.value()->frames(), 1000u);
    // The tolerance is about two steps of a 16-bit sample, which leaves room for rounding on the
    // way to the file and back.
    for (size_t i = 0; i < s.size(); ++i)
        EXPECT_NEAR(back.value()->samples()[i], s[i], 1.0 / 16000);
    // No temporary file may remain beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
}

// Builds a minimal WAV file with zeroed sample data. The size written in the header and the number
// of bytes that follow are separate arguments, so a file can claim more data than it holds.
std::vector<uint8_t> wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                         uint32_t dataSize, size_t actualData) {
    std::vector<uint8_t> b;
    // Writes the lowest n bytes of a value, low byte first, as WAV requires: 16 in four bytes
    // becomes 16, 0, 0, 0.
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's header make 36.
    put(36 + dataSize, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(format, 2);
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * bits / 8, 4);
    put(channels * bits / 8, 2);
    put(bits, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put(dataSize, 4);
    b.resize(b.size() + actualData, 0);
    return b;
}

TEST(AudioClipWav, MalformedFilesAreErrorsNotCrashes) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
    };
    std::vector<uint8_t> noFmt = wav(1, 1, 44100, 16, 4, 4);
    // The format chunk's name starts at byte 12, after "RIFF", the size and "WAVE". Renaming it
    // leaves its size valid, so the file is still well formed but has no format.
    std::copy_n("JUNK", 4, noFmt.begin() + 12);
    const Case cases[] = {
        {"empty", {}, false},
        {"not RIFF", std::vector<uint8_t>(64, 'x'), false},
        {"no format chunk", noFmt, false},
        {"16-bit PCM", wav(1, 1, 44100, 16, 8, 8), true},
        {"float", wav(3, 2, 48000, 32, 16, 16), true},
        {"24-bit", wav(1, 1, 8000, 24, 6, 6), true},
        {"12-bit", wav(1, 1, 44100, 12, 6, 6), false},
        {"compressed", wav(2, 1, 44100, 4, 8, 8), false},
        {"zero channels", wav(1, 0, 44100, 16, 8, 8), false},
        {"absurd rate", wav(1, 1, 5, 16, 8, 8), false},
        {"data cut short", wav(1, 1, 44100, 16, 1000, 10), true},
    };
    for (const Case& c : cases) {
        auto r = eng::AudioClip::decodeWav(c.bytes, c.what);
        EXPECT_EQ(r.ok(), c.ok) << c.what << ": " << (r.ok() ? "" : r.error());
    }
    // The header promises 1000 bytes but 10 follow; at two bytes per mono frame that makes 5
    // frames.
    auto cut = eng::AudioClip::decodeWav(wav(1, 1, 44100, 16, 1000, 10), "cut");
    EXPECT_EQ(cut.value()->frames(), 5u) << "what is there is kept";
}

TEST(AudioClipDeferred, IsMadeOnceWhenFirstNeeded) {
    // A long song costs nothing until something asks for its length or samples.
    int made = 0;
    const eng::AudioClip clip("song:Test", 2, 8000, [&made] {
        ++made;
        // 16003 samples in two channels are 8001 whole frames and one left over.
        return std::vector<float>(8001 * 2 + 1, 0.25f);  // a stray odd sample is dropped
    });
    EXPECT_EQ(made, 0);
    EXPECT_EQ(clip.channels(), 2);
    // The constructor was given no frame count, so the length can only come from making the
    // samples; the later calls must reuse them.
    EXPECT_EQ(clip.frames(), 8001u);
    EXPECT_NEAR(clip.length(), 8001.0 / 8000, 1e-9);
    EXPECT_EQ(clip.samples().size(), 8001u * 2);
    EXPECT_EQ(made, 1);
}

TEST(AudioClipOgg, DecodesVorbisAndRejectsBrokenStreams) {
    // The test data folder by its absolute name: __FILE__ is relative under ccache.
    const auto file = std::filesystem::path(FLIPDRIVE_TEST_DATA) / "tone.ogg";
    auto clip = eng::AudioClip::loadFile(file);
    ASSERT_TRUE(clip.ok()) << clip.error();
    EXPECT_EQ(clip.value()->channels(), 1);
    EXPECT_EQ(clip.value()->sampleRate(), 22050);
    EXPECT_NEAR(clip.value()->length(), 0.5, 0.01);
    float peak = 0;
    for (float v : clip.value()->samples())
        peak = std::max(peak, std::fabs(v));
    // Vorbis is lossy, so the decoded peak may differ a little from the tone's level.
    EXPECT_NEAR(peak, 0.5f, 0.05f);

    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // Nothing at all, a few bytes, the very beginning, and a third of the stream.
    for (size_t keep : {size_t(0), size_t(4), size_t(60), bytes.size() / 3}) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(keep));
        auto r = eng::AudioClip::decodeOgg(cut, "cut");
        // Refusing the cut stream and decoding part of it are both accepted; a result as long as
        // the full clip is not.
        if (r.ok()) {
            EXPECT_LT(r.value()->frames(), clip.value()->frames()) << keep;  // a prefix at most
        }
    }
    std::vector<uint8_t> garbage(bytes);
    // Leaves the first 40 bytes intact and then damages every seventh byte, so the stream begins
    // like a real one.
    for (size_t i = 40; i < garbage.size(); i += 7)
        garbage[i] ^= 0x5a;
    auto g = eng::AudioClip::decodeOgg(garbage, "garbage");
    // Either outcome is accepted here too, but damaged data must not grow into a clip more than
    // twice the real length.
    if (g.ok()) {
        EXPECT_LE(g.value()->frames(), clip.value()->frames() * 2);
    }
}

TEST(AudioClipLibrary, GeneratedAndNamedClips) {
    auto tone = eng::AudioClipLibrary::get("tone:1000:0.25");
    ASSERT_TRUE(tone.ok());
    EXPECT_DOUBLE_EQ(tone.value()->length(), 0.25);
    // Compares the pointers, not the contents: the second request must return the very same clip.
    EXPECT_EQ(eng::AudioClipLibrary::get("tone:1000:0.25").value(), tone.value()) << "cached";
    EXPECT_FALSE(eng::AudioClipLibrary::get("silence:0").ok());
    EXPECT_FALSE(eng::AudioClipLibrary::get("sound:Nothing").ok());
}

}  // namespace
