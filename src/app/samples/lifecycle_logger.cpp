/*
 * Writes a log line for the component's callbacks, thinned out for the frame and physics ones by
 * logFrameEvery. onStart also launches tick, a sequence that runs beside the callbacks and logs
 * numbered lines at its own interval.
 */
#include "app/samples/lifecycle_logger.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/reflect.h"

namespace app {

REFLECT_FIELDS(LifecycleLogger, logFrameEvery, sequenceInterval)

void LifecycleLogger::onCreate() {
    eng::log::info("{}: onCreate", gameObject().name());
}
void LifecycleLogger::onEnable() {
    eng::log::info("{}: onEnable", gameObject().name());
}
void LifecycleLogger::onStart() {
    eng::log::info("{}: onStart", gameObject().name());
    startSequence(tick());
}
void LifecycleLogger::onFrame() {
    const auto f = engine().time().frameCount;
    // The test for a positive value comes first because it keeps a zero out of the modulo. With
    // 60, frames 60, 120 and 180 are logged.
    if (logFrameEvery > 0 && f % uint64_t(logFrameEvery) == 0)
        eng::log::info("{}: onFrame {} (game time {:.3f} s)", gameObject().name(), f,
                       engine().time().time);
}
void LifecycleLogger::onLateFrame() {}
void LifecycleLogger::onPhysicsStep() {
    // Counts this component's own steps, not the engine's frames, so step lines and frame lines
    // need not fall together.
    ++steps_;
    if (logFrameEvery > 0 && steps_ % logFrameEvery == 0)
        eng::log::info("{}: onPhysicsStep {}", gameObject().name(), steps_);
}
void LifecycleLogger::onDisable() {
    eng::log::info("{}: onDisable", gameObject().name());
}
void LifecycleLogger::onDestroy() {
    eng::log::info("{}: onDestroy", gameObject().name());
}

eng::Sequence LifecycleLogger::tick() {
    // The loop has no exit; it gives control back at each co_await and reads the interval afresh
    // on every pass. A logFrameEvery of 0 silences the line but the waiting goes on.
    for (int i = 1;; ++i) {
        co_await eng::waitSeconds(sequenceInterval);
        if (logFrameEvery > 0) eng::log::info("{}: sequence line {}", gameObject().name(), i);
    }
}

}  // namespace app
