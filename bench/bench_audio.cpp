// Audio costs: mixing voices at the device rate (budget: 32 voices under 5 % of one core,
// i.e. under 50 ms of work per second of sound), and synthesising the game's sounds and
// songs at start-up (budget: under 200 ms for everything).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "content/song_composer.h"
#include "content/sound_effects.h"
#include "platform/audio/voice_mixer.h"

namespace {

void BM_Mix32VoicesOneSecond(benchmark::State& state) {
    const int voices = int(state.range(0));
    constexpr int kRate = 48000, kBlock = 512;
    // Mono and stereo clips at 44.1 kHz with pitches off 1, so every voice resamples.
    std::vector<float> mono(44100), stereo(88200);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = std::sin(float(i) * 0.03f) * 0.1f;
    for (size_t i = 0; i < stereo.size(); ++i)
        stereo[i] = std::sin(float(i) * 0.02f) * 0.1f;
    auto a = std::make_shared<eng::AudioClip>("a", 1, 44100, mono);
    auto b = std::make_shared<eng::AudioClip>("b", 2, 44100, stereo);
    eng::VoiceMixer mixer(kRate);
    for (int v = 0; v < voices; ++v) {
        eng::VoiceCommand c;
        c.type = eng::VoiceCommand::Type::Play;
        c.slot = uint16_t(v);
        c.generation = 1;
        c.clip = new eng::ClipHolder(v % 2 ? a : b);
        c.params.loop = true;
        c.params.pitch = 0.7f + 0.03f * float(v);
        c.params.group = uint8_t(v % 3);
        mixer.send(c);
    }
    std::vector<float> out(kBlock * 2);
    for (auto _ : state) {
        for (int n = 0; n < kRate / kBlock; ++n)
            mixer.render(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        mixer.collectGarbage();
    }
    // One iteration is one second of sound, so the time per iteration over one second is
    // the share of a core: 100 × t / iterations, written as an inverted rate.
    state.counters["core_percent"] = benchmark::Counter(
        0.01, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix32VoicesOneSecond)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_SynthesiseAllEffects(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& n : content::SoundEffects::names())
            benchmark::DoNotOptimize(content::SoundEffects::make(n));
}
BENCHMARK(BM_SynthesiseAllEffects)->Unit(benchmark::kMillisecond);

void BM_SynthesiseAllSongs(benchmark::State& state) {
    for (auto _ : state)
        for (const auto& s : content::SongComposer::songs())
            benchmark::DoNotOptimize(content::SongComposer::make(s.title));
}
BENCHMARK(BM_SynthesiseAllSongs)->Unit(benchmark::kMillisecond);

void BM_SynthesiseOneSong(benchmark::State& state) {
    const auto& s = content::SongComposer::songs()[size_t(state.range(0))];
    state.SetLabel(s.title);
    for (auto _ : state)
        benchmark::DoNotOptimize(content::SongComposer::make(s.title));
}
BENCHMARK(BM_SynthesiseOneSong)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
