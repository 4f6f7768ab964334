/*
 * Collects input events through a callback on the input system and one real frame length at each
 * frame's end, then builds a script document from both lists for save to write.
 */
#include "platform/app/recorder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/input/input.h"

namespace eng {

RunRecorder::RunRecorder(std::string scene, uint64_t seed) : scene_(std::move(scene)), seed_(seed) {}

void RunRecorder::attach(Engine& e) {
    Input* input = Input::of(e);
    if (!input) return;
    // The callback holds this, so the recorder must live as long as the input system may call it.
    input->setRecorder([this](uint64_t frame, const InputEvent& ev) {
        // Input frames count from 1 and script frames from 0: an event of frame 1 is written as
        // frame 0.
        steps_.push_back({{"frame", frame - 1}, {"event", ev.toJson()}});
    });
}

void RunRecorder::endFrame(Engine& e) { frameTimes_.push_back(e.time().realFrameSeconds); }

Json RunRecorder::document() const {
    Json times = Json::array();
    for (double t : frameTimes_) times.push_back(t);
    return {{"scene", scene_},
            {"seed", seed_},
            {"frames", frameTimes_.size()},
            {"frameTimes", times},
            {"steps", steps_}};
}

bool RunRecorder::save(const std::string& path) const {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path tmp = target.string() + ".tmp";
    {
        // The inner block closes the stream, and so flushes it, before the rename puts the file in
        // place.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            log::error("cannot write the recording {}", path);
            return false;
        }
        out << document().dump(1) << "\n";
        if (!out.good()) {
            log::error("cannot write the recording {}", path);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, target, ec);
    if (ec) {
        log::error("cannot write the recording {}: {}", path, ec.message());
        fs::remove(tmp, ec);
        return false;
    }
    log::info("recorded {} frames and {} input events to {}", frameTimes_.size(), steps_.size(), path);
    return true;
}

}  // namespace eng
