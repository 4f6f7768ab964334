// Costs of the two stores on this machine's disk: one preference write or read, one
// save-file save or load. Each benchmark works in a fresh temporary data folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "persistence/save_files.h"
#include "platform/app/paths.h"
#include "platform/core/log.h"
#include "platform/storage/preference_store.h"

namespace {

// Points the process-wide data folder at a new directory for its lifetime, then resets the setting
// and deletes the directory. The benchmarks declare it before any store, and since locals are
// destroyed in reverse order, the store is gone before its folder is removed.
struct TempDataDir {
    std::filesystem::path dir;
    TempDataDir() {
        // mkdtemp overwrites the six X's in place, so the template has to be a writable array
        // rather than a string literal.
        char tmpl[] = "/tmp/flipdrive-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        eng::Paths::setDataDir(dir);
    }
    ~TempDataDir() {
        eng::Paths::setDataDir({});
        // With an error code, a failed removal is ignored instead of throwing out of a destructor,
        // which would end the process.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Times each call on its own: the median and the tail (a checkpoint or a disk stall) are
// what a frame feels, and the mean hides both.
template <class Op>
void timeEach(benchmark::State& state, Op op) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> micros;
    micros.reserve(1 << 16);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        op();
        // The elapsed time is computed before push_back runs, so a reallocation past 65,536
        // samples never lands in a sample.
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    std::sort(micros.begin(), micros.end());
    // The sorted samples are indexed directly: with 1,000 of them, p50 reads index 500, p99 index
    // 990 and the maximum index 999.
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
}

void PreferenceSetInt(benchmark::State& state) {
    TempDataDir data;
    eng::PreferenceStore store(data.dir / "prefs.sqlite");
    int32_t i = 0;
    timeEach(state, [&] { store.setInt("StatsCounter", ++i); });
}
BENCHMARK(PreferenceSetInt);

void PreferenceSetString(benchmark::State& state) {
    TempDataDir data;
    eng::PreferenceStore store(data.dir / "prefs.sqlite");
    int32_t i = 0;
    // Building the string falls inside the timed call, so its cost is part of the result.
    timeEach(state, [&] { store.setString("PlayerNameString", "Player " + std::to_string(++i)); });
}
BENCHMARK(PreferenceSetString);

void PreferenceGetInt(benchmark::State& state) {
    TempDataDir data;
    eng::PreferenceStore store(data.dir / "prefs.sqlite");
    // Filler keys, so that "Car" is looked up among 41 entries rather than alone.
    for (int k = 0; k < 40; ++k)
        store.setInt("Key" + std::to_string(k), k);
    store.setInt("Car", 3);
    timeEach(state, [&] { benchmark::DoNotOptimize(store.getInt("Car")); });
}
BENCHMARK(PreferenceGetInt);

void PreferenceGetString(benchmark::State& state) {
    TempDataDir data;
    eng::PreferenceStore store(data.dir / "prefs.sqlite");
    store.setString("PlayerNameString", "Player");
    timeEach(state, [&] { benchmark::DoNotOptimize(store.getString("PlayerNameString")); });
}
BENCHMARK(PreferenceGetString);

void SaveFileSaveFloat(benchmark::State& state) {
    TempDataDir data;
    float coins = 0;
    // Steps of 0.25 are exact in a float up to 4,194,304, so until then each save writes a new
    // value.
    timeEach(state, [&] { game::SaveFiles::saveFloat("Coins", coins += 0.25f); });
}
BENCHMARK(SaveFileSaveFloat);

void SaveFileLoadFloat(benchmark::State& state) {
    TempDataDir data;
    game::SaveFiles::saveFloat("Coins", 1234.5f);
    timeEach(state, [&] { benchmark::DoNotOptimize(game::SaveFiles::loadFloat("Coins")); });
}
BENCHMARK(SaveFileLoadFloat);

void SaveFileLoadMissing(benchmark::State& state) {
    TempDataDir data;
    timeEach(state, [&] { benchmark::DoNotOptimize(game::SaveFiles::loadInt("StatsCrashes")); });
}
BENCHMARK(SaveFileLoadMissing);

}  // namespace
