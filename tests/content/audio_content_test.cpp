/*
 * Synthesises the game's sound effects and songs and checks them as sample data, without listening
 * to them. Effects and songs are made by name, twice over, and the two results are compared
 * through a hash of their samples; peak, loudness and length are then held to ranges. The same
 * names are looked up in the clip library with a "sound:" or "song:" prefix, and the frame counts
 * must agree with the made clips. The last tests write everything out as WAV files, read one back
 * and try a folder that cannot be written.
 */
#include "content/audio_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "content/song_composer.h"
#include "content/sound_effects.h"
#include "content/sound_synth.h"
#include "platform/audio/audio_clip_library.h"
#include "platform/core/log.h"
#include "support/temp_dir.h"

namespace {

using content::SongComposer;
using content::SoundEffects;

// Folds the bit pattern of each sample into one number, in order, so a changed, moved or missing
// sample almost surely shows. The comparison is exact: even 0.0 and -0.0 differ. The
// multiplication is meant to wrap, which is well defined for unsigned integers.
uint64_t hash(const std::vector<float>& s) {
    uint64_t h = 1469598103934665603ull;
    for (float v : s) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        h = (h ^ u) * 1099511628211ull;
    }
    return h;
}

TEST(SoundEffects, EveryEffectIsDeterministicAudibleAndUnclipped) {
    for (const std::string& name : SoundEffects::names()) {
        SCOPED_TRACE(name);
        auto a = SoundEffects::make(name), b = SoundEffects::make(name);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(hash(a->samples()), hash(b->samples()));
        const float peak = content::Synth::peak(a->samples());
        EXPECT_LT(peak, 0.99f);
        EXPECT_GT(peak, 0.3f);
        // The peak alone would pass a silent clip with a single click in it; the mean level rules
        // that out.
        EXPECT_GT(content::Synth::rms(a->samples()), 0.03f);
        EXPECT_GT(a->length(), 0.04);
        EXPECT_LT(a->length(), 3.0);
        // The length is known without making the effect: the library's clip plays on the
        // null device for exactly as long as the made one.
        EXPECT_EQ(SoundEffects::frames(name), a->frames());
        auto listed = eng::AudioClipLibrary::get("sound:" + name);
        ASSERT_TRUE(listed.ok());
        EXPECT_EQ(listed.value()->frames(), a->frames());
    }
    // An unknown name is answered with null and zero frames, so callers must check the result
    // before using it.
    EXPECT_EQ(SoundEffects::make("Kazoo"), nullptr);
    EXPECT_EQ(SoundEffects::frames("Kazoo"), 0u);
}

TEST(SoundEffects, LoopsJoinWithoutAStep) {
    // The horn and the engine repeat while held; their seam must be as smooth as the rest.
    for (const char* name : {"Horn", "EngineLoop"}) {
        auto clip = SoundEffects::make(name);
        const auto& s = clip->samples();
        float maxStep = 0;
        for (size_t i = 1; i < s.size(); ++i)
            maxStep = std::max(maxStep, std::fabs(s[i] - s[i - 1]));
        // When the clip repeats, the last sample is followed by the first. That jump may be at
        // most 1% larger than the biggest step inside the clip: with a biggest step of 0.05 the
        // seam may reach 0.0505.
        EXPECT_LE(std::fabs(s.front() - s.back()), maxStep * 1.01f) << name;
    }
}

TEST(SongComposer, FourSongsOverAMinuteEachWithTheirOwnTempo) {
    const auto& songs = SongComposer::songs();
    ASSERT_GE(songs.size(), 4u);
    std::vector<float> tempos;
    for (const auto& info : songs) {
        SCOPED_TRACE(info.title);
        EXPECT_FALSE(info.artist.empty());
        tempos.push_back(info.bpm);
        auto clip = SongComposer::make(info.title);
        ASSERT_TRUE(clip);
        EXPECT_GE(clip->length(), 60.0);
        EXPECT_EQ(clip->name(), "song:" + info.title);
        const float peak = content::Synth::peak(clip->samples());
        const float rms = content::Synth::rms(clip->samples());
        EXPECT_LT(peak, 0.95f);
        // In decibels relative to full scale: -20 is an rms of 0.1 and -12 is about 0.25, so the
        // songs stay within 8 dB of each other.
        EXPECT_GT(20 * std::log10(rms), -20.f) << "sensible loudness";
        EXPECT_LT(20 * std::log10(rms), -12.f);
        EXPECT_EQ(hash(clip->samples()), hash(SongComposer::make(info.title)->samples()));
        // The length is known without making the song: the library's clip plays silently
        // on the null device for exactly as long as the made one.
        EXPECT_EQ(SongComposer::frames(info.title), clip->frames());
        auto listed = eng::AudioClipLibrary::get("song:" + info.title);
        ASSERT_TRUE(listed.ok());
        EXPECT_EQ(listed.value()->frames(), clip->frames());
    }
    EXPECT_EQ(SongComposer::frames("No Such Song"), 0u);
    // std::unique compares neighbours only, so the tempos must be sorted first; 120, 90, 120 would
    // otherwise pass as distinct.
    std::sort(tempos.begin(), tempos.end());
    EXPECT_EQ(std::unique(tempos.begin(), tempos.end()), tempos.end())
        << "no two songs share a tempo";
}

TEST(AudioContent, NamesResolveAndExportWritesReadableFiles) {
    EXPECT_TRUE(eng::AudioClipLibrary::get("sound:Backfire").ok());
    EXPECT_TRUE(eng::AudioClipLibrary::has("song:Night Drive"));
    const test::TempDir tmp;
    const auto dir = tmp / "export";
    auto r = content::AudioContent::exportAll(dir);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r.value(), int(SoundEffects::names().size() + SongComposer::songs().size()));
    // The colon of the clip name "sound:HardCrash" becomes a dash in the file name.
    auto back = eng::AudioClip::loadWav(dir / "sound-HardCrash.wav");
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_NEAR(back.value()->length(), SoundEffects::make("HardCrash")->length(), 1e-3);
}

TEST(AudioContent, ExportCommandReportsABadFolder) {
    eng::log::LogCapture quiet;
    // Folders cannot be created under /proc, even by root, so the export fails for any user. The
    // capture is set up first so that it holds the expected error for the count below.
    EXPECT_EQ(content::AudioContent::exportCommand("/proc/flipdrive-cannot-write-here"), 1);
    EXPECT_EQ(quiet.count(eng::log::Level::Error, "export-audio"), 1);
}

}  // namespace
