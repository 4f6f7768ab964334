#pragma once
// Plays a Script against the running engine: applies its steps at the start of their
// frames (through the input queue, the scene manager and reflection) and writes its probes
// at the end of their frames as JSON lines {"frame", "time", "path", "value"} to a file or
// stdout. A step that cannot be done (a path that resolves to nothing, a wrong value type)
// is one error line naming the step and its line; the run goes on. Main thread only.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/app/script.h"
#include "platform/core/engine.h"

namespace eng {

class ScriptRunner final : public EngineSystem {
  public:
    /// `probeOut` empty writes probes to stdout.
    ScriptRunner(Script script, const std::string& probeOut);
    ~ScriptRunner() override;

    static ScriptRunner* of(Engine& e) { return e.system<ScriptRunner>(); }
    /// False when the probe file could not be opened.
    bool ok() const { return ok_; }
    const Script& script() const { return script_; }
    /// Errors reported so far (bad steps, unresolved paths).
    int errors() const { return errors_; }
    /// Steps with "until" whose state never came (the run ended first).
    int waiting() const;
    /// True while a step timed by "time" has not happened yet.
    bool timedPending() const;
    /// Every probe written so far, as JSON objects.
    const std::vector<Json>& probes() const { return probes_; }

    // Before the input system, so the inputs of a frame's steps apply in that frame. The
    // scene manager replaces a scene after this, so a load shows in the next frame's probes.
    int order() const override { return -600; }
    void beginFrame(Engine& e) override;
    void endFrame(Engine& e) override;

    /// Reads a probe path now (also for tests and tools); nullopt with an error message.
    static std::optional<Json> probe(Engine& e, const std::string& path, std::string& error);

  private:
    bool due(const ScriptStep& s, uint64_t frame, double startTime) const;
    bool holds(Engine& e, const ScriptStep& s);
    void apply(Engine& e, const ScriptStep& s);
    void fail(const ScriptStep& s, const std::string& message);
    void writeProbe(Engine& e, const ScriptStep& s, uint64_t frame);

    Script script_;
    std::FILE* out_ = nullptr;
    bool ownsOut_ = false;
    bool ok_ = true;
    int errors_ = 0;
    std::vector<bool> done_;
    std::vector<size_t> dueProbes_;  // probes of the current frame, written at its end
    uint64_t frame_ = 0;             // 0-based frame of the run
    double frameStart_ = 0;          // real time at the start of the current frame
    std::vector<Json> probes_;
};

/// Stores answer "pref:Key" and "save:Key" probes through hooks they register ("pref",
/// "save"), so the runner needs no knowledge of the game's stores.
using StoreProbe = std::function<std::optional<Json>(const std::string& key, std::string& error)>;
void registerStoreProbe(const std::string& prefix, StoreProbe probe);
StoreProbe storeProbe(const std::string& prefix);

/// A hash of the state of every object: names, active flags, world poses and the reflected
/// fields of their components, in creation order. Equal runs give equal hashes.
uint64_t stateHash(Engine& e);

}  // namespace eng
