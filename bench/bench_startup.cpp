// How fast the game starts, loads and runs headless, and how much memory it takes: the
// figures a player (or a CI run of a hundred headless drives) feels, each printed beside
// its target and the ratio to it.
//
// - headless real time: TestTrack driven (full throttle, a 0.3 steer) for 300 s and for
//   60 s of game time at 50 frames a second, in turn; the 240 s between them over the
//   difference of the two runs' wall times, so start-up is left out. Target ≥ 1,000×.
// - cold start to the first frame: from exec until TestTrack's first frame has been made
//   (drawn, in a window), told by a probe the game writes after it; headless (target ≤ 50
//   ms) and in a window on the software renderer (≤ 250 ms; `make bench` runs this program
//   under Xvfb when there is no display), there with the shader cache warm (/1) and empty,
//   as at a first start on a fresh machine (/2).
// - scene loads: every scene of the build list loaded into a fresh headless engine in a
//   fresh process (nothing made by an earlier load helps), the slowest of them. ≤ 50 ms.
// - peak memory: the largest resident size of the 300 s headless drive (≤ 60 MiB) and of
//   300 windowed frames of TestTrack (≤ 150 MiB), the shader cache warm (/1) and empty (/2).
//
// Every figure is the median of interleaved runs; the machine may be shared, so read the
// spread too. The runs are whole processes of the game next to this program.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app/facility.h"
#include "platform/app/paths.h"
#include "platform/core/engine.h"
#include "platform/data/scene_manager.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
    double seconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

fs::path gameBinary() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "flipdrive";
}

fs::path workDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / fmt::format("flipdrive-bench-startup-{}", getpid());
        fs::create_directories(d / "data");
        return d;
    }();
    return dir;
}

fs::path driveScript(int seconds) {
    const fs::path file = workDir() / fmt::format("drive{}.json", seconds);
    if (!fs::exists(file)) {
        std::ofstream(file) << fmt::format(
            R"({{"scene": "TestTrack", "steps": [{{"frame": 0, "axis": "Vertical", "value": 1}},)"
            R"( {{"frame": 200, "axis": "Horizontal", "value": 0.3}}, {{"frame": {}, "quit": true}}]}})",
            seconds * 50);
    }
    return file;
}

fs::path firstFrameScript() {
    // The start scene is loaded before frame 0, the first frame to show it; probes are
    // read at the end of their frame, so this one is written once frames 0, 1 and 2 have
    // been drawn (in a window, presented).
    const fs::path file = workDir() / "first-frame.json";
    if (!fs::exists(file))
        std::ofstream(file) << R"({"scene": "TestTrack", "steps": [)"
                               R"({"frame": 2, "probe": "time.frameCount"}, {"frame": 2, "quit": true}]})";
    return file;
}

// Mesa's software renderer keeps the shaders it compiles in an on-disk cache: a player's
// first start finds it empty and compiles every shader the first frames draw, later starts
// find them there. The windowed runs use a cache of this bench's own, never the user's:
// "warm" (filled by a first run that is not counted) or "empty" (a new folder each run, a
// first start on a fresh machine).
enum class ShaderCache { User, Warm, Empty };

fs::path shaderCacheDir(ShaderCache cache) {
    if (cache == ShaderCache::Warm) return workDir() / "mesa-warm";
    if (cache == ShaderCache::Empty) return workDir() / "mesa-empty";
    return {};
}

// One run of the game from exec to exit, its output thrown away; with `untilFirstLine`
// the time is taken when the game writes its first line (a probe) instead.
Run runGame(std::vector<std::string> args, bool untilFirstLine = false,
            ShaderCache cache = ShaderCache::User) {
    const fs::path cacheDir = shaderCacheDir(cache);
    std::error_code ec;
    // A first start has no programs of its own kept either.
    if (cache == ShaderCache::Empty) {
        fs::remove_all(cacheDir, ec);
        fs::remove_all(workDir() / "data" / "gl-programs", ec);
    }
    std::string env = cacheDir.empty() ? "" : "MESA_SHADER_CACHE_DIR=" + cacheDir.string();
    args.insert(args.begin(), gameBinary().string());
    args.push_back("--data-dir");
    args.push_back((workDir() / "data").string());
    args.push_back("--log-level");
    args.push_back("off");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2] = {-1, -1};
    if (untilFirstLine && pipe(fds) != 0) return {};
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!env.empty()) putenv(env.data());
        if (FILE* null = std::fopen("/dev/null", "w")) {
            dup2(untilFirstLine ? fds[1] : fileno(null), 1);
            dup2(fileno(null), 2);
        }
        if (untilFirstLine) {
            close(fds[0]);
            close(fds[1]);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    Run r;
    if (pid < 0) return r;
    bool sawLine = !untilFirstLine;
    if (untilFirstLine) {
        close(fds[1]);
        char c;
        while (read(fds[0], &c, 1) == 1) {
            if (c == '\n' && !sawLine) {
                r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
                sawLine = true;
            }
        }
        close(fds[0]);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!untilFirstLine) r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.peakMiB = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    if (cache == ShaderCache::Empty) {
        fs::remove_all(cacheDir, ec);
        fs::remove_all(workDir() / "data" / "gl-programs", ec);
    }
    r.ok = sawLine && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// "lower": the figure must stay at or below the target (times, memory); otherwise at or
// above it (speed). The ratio is figure / target either way.
void report(benchmark::State& state, const char* what, double figure, double target,
            const char* unit, bool lower) {
    const double ratio = target > 0 ? figure / target : 0;
    const bool met = lower ? figure <= target : figure >= target;
    state.counters["figure"] = figure;
    state.counters["target"] = target;
    state.counters["ratio"] = ratio;
    state.SetLabel(fmt::format("{}: {:.1f} {} (target {} {:.0f} {}, ratio {:.2f}) {}", what, figure,
                               unit, lower ? "<=" : ">=", target, unit, ratio,
                               met ? "met" : "NOT MET"));
    std::printf("%s: %.1f %s, target %s %.0f %s, ratio %.2f, %s\n", what, figure, unit,
                lower ? "<=" : ">=", target, unit, ratio, met ? "met" : "NOT MET");
    std::fflush(stdout);
}

// The argument of the start and memory benchmarks: 0 headless, 1 in a window with the
// shader cache warm, 2 in a window as at a first start (the cache empty).
ShaderCache cacheFor(int arg) {
    return arg == 0 ? ShaderCache::User : (arg == 2 ? ShaderCache::Empty : ShaderCache::Warm);
}

// A windowed benchmark without a display is skipped (with its one required loop run empty).
bool skippedWithoutDisplay(benchmark::State& state) {
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return false;
    state.SkipWithError("no display (make bench runs this under Xvfb)");
    for (auto _ : state) {
    }
    return true;
}

void BM_HeadlessRealTime(benchmark::State& state) {
    std::vector<double> diffs, peaks;
    bool ok = true;
    for (auto _ : state) {
        for (int round = 0; round < 5; ++round) {
            const Run shortRun = runGame({"--headless", "--dt", "0.02", "--script",
                                          driveScript(60).string()});
            const Run longRun = runGame({"--headless", "--dt", "0.02", "--script",
                                         driveScript(300).string()});
            ok = ok && shortRun.ok && longRun.ok;
            diffs.push_back(longRun.seconds - shortRun.seconds);
            peaks.push_back(longRun.peakMiB);
        }
    }
    if (!ok) state.SkipWithError("a drive did not end cleanly");
    const double d = median(diffs);
    report(state, "headless TestTrack, game seconds per real second (start-up excluded)",
           d > 0 ? 240 / d : 0, 1000, "x", false);
    state.counters["peak_MiB"] = median(peaks);
}
BENCHMARK(BM_HeadlessRealTime)->Iterations(1)->Unit(benchmark::kMillisecond);

// 0: headless; 1: in a window, the shader cache warm; 2: in a window, a first start (the
// shader cache empty).
void BM_ColdStart(benchmark::State& state) {
    const bool windowed = state.range(0) != 0;
    const ShaderCache cache = cacheFor(int(state.range(0)));
    if (windowed && skippedWithoutDisplay(state)) return;
    std::vector<double> times;
    bool ok = true;
    std::vector<std::string> args{"--script", firstFrameScript().string()};
    if (!windowed) args.insert(args.begin(), "--headless");
    for (auto _ : state) {
        // The files are in the page cache from here on, as for a player (and a warm shader
        // cache is filled).
        runGame(args, true, cache);
        for (int i = 0; i < 9; ++i) {
            const Run r = runGame(args, true, cache);
            ok = ok && r.ok;
            times.push_back(r.seconds * 1000);
        }
    }
    if (!ok) state.SkipWithError("a run did not end cleanly");
    report(state,
           !windowed ? "cold start to the first frame, headless"
           : cache == ShaderCache::Warm
               ? "cold start to the first frame, windowed (software GL, shader cache warm)"
               : "cold start to the first frame, windowed (software GL, first start: shader cache empty)",
           median(times), windowed ? 250 : 50, "ms", true);
}
BENCHMARK(BM_ColdStart)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

// One cold load of `scene` in a fresh child process; milliseconds, or -1.
double coldLoad(const std::string& scene) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), 1);
            dup2(fileno(null), 2);
        }
        eng::Paths::setDataDir(workDir() / "data");
        auto engine = eng::makeEngine({"--headless", "--log-level", "off"});
        double ms = -1;
        if (auto* scenes = engine ? eng::SceneManager::of(*engine) : nullptr) {
            const auto t0 = Clock::now();
            scenes->loadScene(scene);
            ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            if (scenes->activeSceneName() != scene) ms = -1;
        }
        (void)!write(fds[1], &ms, sizeof ms);
        _exit(0);
    }
    close(fds[1]);
    double ms = -1;
    if (pid > 0) {
        if (read(fds[0], &ms, sizeof ms) != sizeof ms) ms = -1;
        waitpid(pid, nullptr, 0);
    }
    close(fds[0]);
    return ms;
}

void BM_SceneLoad(benchmark::State& state) {
    std::vector<std::string> scenes;
    {
        eng::Paths::setDataDir(workDir() / "data");
        auto engine = eng::makeEngine({"--headless", "--log-level", "off"});
        if (auto* m = engine ? eng::SceneManager::of(*engine) : nullptr) scenes = m->buildList();
    }
    double slowest = 0;
    std::string slowestName;
    bool ok = !scenes.empty();
    for (auto _ : state) {
        std::vector<std::vector<double>> times(scenes.size());
        for (int round = 0; round < 3; ++round)
            for (size_t i = 0; i < scenes.size(); ++i)
                times[i].push_back(coldLoad(scenes[i]));
        for (size_t i = 0; i < scenes.size(); ++i) {
            const double ms = median(times[i]);
            ok = ok && ms >= 0;
            std::printf("  scene load %-16s %6.1f ms\n", scenes[i].c_str(), ms);
            if (ms > slowest) {
                slowest = ms;
                slowestName = scenes[i];
            }
        }
    }
    if (!ok) state.SkipWithError("a scene did not load");
    report(state, fmt::format("slowest scene load, headless ({})", slowestName).c_str(), slowest,
           50, "ms", true);
}
BENCHMARK(BM_SceneLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

// 0: headless; 1: in a window, the shader cache warm; 2: in a window, the shader cache empty
// (compiling takes memory of its own).
void BM_PeakMemory(benchmark::State& state) {
    const bool windowed = state.range(0) != 0;
    const ShaderCache cache = cacheFor(int(state.range(0)));
    if (windowed && skippedWithoutDisplay(state)) return;
    std::vector<double> peaks;
    bool ok = true;
    for (auto _ : state) {
        if (cache == ShaderCache::Warm)
            runGame({"--script", firstFrameScript().string()}, true, cache);  // fills the cache
        for (int i = 0; i < 3; ++i) {
            const Run r =
                windowed ? runGame({"--scene", "TestTrack", "--frames", "300", "--script",
                                    driveScript(300).string()},
                                   false, cache)
                         : runGame({"--headless", "--dt", "0.02", "--script",
                                    driveScript(300).string()});
            ok = ok && r.ok;
            peaks.push_back(r.peakMiB);
        }
    }
    if (!ok) state.SkipWithError("a run did not end cleanly");
    report(state,
           !windowed ? "peak memory, headless TestTrack driven for 300 s"
           : cache == ShaderCache::Warm
               ? "peak memory, TestTrack in a window (300 frames driven, shader cache warm)"
               : "peak memory, TestTrack in a window (300 frames driven, shader cache empty)",
           median(peaks), windowed ? 150 : 60, "MiB", true);
}
BENCHMARK(BM_PeakMemory)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
