/*
 * Records what a suspended sequence waits for, turns an escaped exception into a log line, and
 * answers handle calls by looking the id up in the current engine.
 */
#include "platform/core/sequence.h"

#include <exception>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace eng {

void Sequence::await_suspend(coro::coroutine_handle<SequencePromise> parent) {
    parent.promise().waitKind = WaitKind::Child;
    parent.promise().child = release();
}

// Rethrows to learn the exception's type; as nothing escapes from here, the coroutine goes on to
// its final suspend point.
void SequencePromise::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::error("timed sequence ended by an error: {}", e.what());
    } catch (...) {
        log::error("timed sequence ended by an unknown error");
    }
}

bool SequenceHandle::running() const {
    Engine* e = Engine::current();
    return e && e->sequenceRunning(id_);
}

void SequenceHandle::stop() const {
    if (Engine* e = Engine::current()) e->stopSequence(id_);
}

}  // namespace eng
