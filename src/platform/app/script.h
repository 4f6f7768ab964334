#pragma once
// Scripted runs: a JSON file of timed steps that drives a run of the game and reads it.
//
//   {"scene": "TestTrack", "seed": 1, "dt": 0.016666667,
//    "steps": [
//      {"frame": 0, "axis": "Vertical", "value": 1},
//      {"frame": 90, "button": "Handbrake", "down": true},
//      {"time": 2.5, "key": "space", "down": false},
//      {"frame": 10, "touch": 0, "phase": "began", "position": [200, 150]},
//      {"frame": 20, "tilt": [0.3, 0, -0.95]},
//      {"frame": 30, "call": "Canvas/GameManager.Next", "arg": 3},
//      {"frame": 40, "set": "Player/CarSystem.Health", "value": 0},
//      {"frame": 50, "load": "MainMenu"},
//      {"frame": 60, "probe": "Player/CarSystem.kph"},
//      {"from": 0, "to": 600, "every": 60, "probe": "@CarSystem.CurrentGear"},
//      {"frame": 61, "event": {"t": "KeyDown", "code": 26}},
//      {"frame": 1, "screenshot": "menu.png", "until": "tweens.ending", "equals": 0},
//      {"frame": 600, "quit": true}]}
//
// A step happens during frame `frame` (0 is the first frame of the run) or during the
// first frame that starts at or after `time` seconds of real time. Inputs, calls, field
// sets and loads take effect at the start of that frame; probes read the state at its end.
// Probe paths: "Obj/Path/Type.field", "@Type.field" (the first such component),
// "Obj/Path.position" / ".rotation" / ".localPosition" / ".active", "pref:Key",
// "save:Key", "time.timeScale", "time.fixedDeltaTime", "time.frameCount", "state.hash",
// "tweens.ending" (running tweens that end by themselves).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/data/json.h"

namespace eng {

/// The longest run a command line or a script may ask for, in frames (about five years at
/// 60 frames a second), and the latest time a step may name.
inline constexpr uint64_t kMaxRunFrames = 10'000'000'000ull;
inline constexpr double kMaxStepSeconds = 1e7;

struct ScriptStep {
    int line = 0;   ///< line of the step in its file (1-based), for messages
    int index = 0;  ///< position in the list
    std::optional<uint64_t> frame;
    std::optional<double> time;
    // A repeating probe: every `every` frames from `from` to `to` (inclusive).
    uint64_t from = 0, to = 0, every = 0;
    std::string kind;  ///< "axis", "button", "key", "touch", "tilt", "mouse", "event", "call",
                       ///< "set", "load", "probe", "screenshot", "quit"
    /// A step with "until" waits, from its frame or time on, for the first frame that starts
    /// with this probe path reading `equals` (a state, so nothing depends on frame rates).
    std::string until;
    Json equals;
    Json body;         ///< the step object as written
};

struct Script {
    std::string file;
    std::optional<std::string> scene;
    std::optional<uint64_t> seed;
    std::optional<double> dt;
    std::vector<double> frameTimes;  ///< recorded real frame lengths, replayed in order
    std::optional<uint64_t> frames;  ///< run length, when given
    std::vector<ScriptStep> steps;
    /// The last frame any step names (the run lasts at least one frame more).
    uint64_t lastFrame() const;
    /// The latest `time` any step names; negative when none does.
    double lastTime() const;
};

/// Reads a script. A file that cannot be read or parsed, or that is not a script, is an
/// error; a bad step is an error line naming the step and its line, and is skipped.
Result<Script> loadScript(const std::string& path);
Result<Script> parseScript(std::string_view text, const std::string& fileName);

}  // namespace eng
