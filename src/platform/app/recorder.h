#pragma once
// Records a played run as a script: every input event the input system applies, with its
// frame, plus the run's seed, start scene and real frame lengths, so that `--script` of
// the file replays the run exactly on the deterministic engine.
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/data/json.h"

namespace eng {

class RunRecorder final : public EngineSystem {
public:
    RunRecorder(std::string scene, uint64_t seed);
    /// Starts listening to the engine's input system (which must be installed).
    void attach(Engine& e);
    /// The recording as a script document.
    Json document() const;
    /// Writes the script atomically (temporary file + rename); false with an error line.
    bool save(const std::string& path) const;

    int order() const override { return 2000; }
    void endFrame(Engine& e) override;

private:
    std::string scene_;
    uint64_t seed_;
    std::vector<double> frameTimes_;
    Json steps_ = Json::array();
};

}  // namespace eng
