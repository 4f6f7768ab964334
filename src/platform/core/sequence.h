#pragma once
// Timed sequences: C++20 coroutines owned by a component's object.
//
//   Sequence blink() {
//       while (true) { light.on = !light.on; co_await waitRealSeconds(0.115); }
//   }
//   startSequence(blink());
//
// Waits: waitSeconds (game time: does not advance while the time scale is 0),
// waitRealSeconds (real time), nextFrame, waitUntil(predicate), and another Sequence
// (runs it as a child and resumes when it ends). Waits are checked once per frame after
// the late frame work. A sequence body must not hold raw pointers to other objects across
// a wait; use Ref<T>. Main thread only.
#include "platform/core/coro.h"
#include <cstdint>
#include <functional>
#include <utility>

namespace eng {

enum class WaitKind { None, GameTime, RealTime, NextFrame, Until, Child };

struct SequencePromise;

class Sequence {
  public:
    using promise_type = SequencePromise;
    explicit Sequence(coro::coroutine_handle<SequencePromise> h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    ~Sequence() { destroy(); }

    /// Gives up ownership of the coroutine frame (the scheduler takes it).
    coro::coroutine_handle<SequencePromise> release() { return std::exchange(handle_, {}); }

    // Awaiting a sequence runs it as a child.
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<SequencePromise> parent);
    void await_resume() const noexcept {}

  private:
    void destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    coro::coroutine_handle<SequencePromise> handle_;
};

struct SequencePromise {
    WaitKind waitKind = WaitKind::None;
    double waitSeconds = 0;
    std::function<bool()> until;
    coro::coroutine_handle<SequencePromise> child;  // a child to start, for WaitKind::Child

    Sequence get_return_object() {
        return Sequence(coro::coroutine_handle<SequencePromise>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
};

/// Handle to a running sequence; stopping ends it at once (its frame is destroyed).
class SequenceHandle {
  public:
    SequenceHandle() = default;
    explicit SequenceHandle(uint64_t id) : id_(id) {}
    bool running() const;
    void stop() const;
    uint64_t id() const { return id_; }
    explicit operator bool() const { return running(); }

  private:
    uint64_t id_ = 0;
};

struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> until;
    bool await_ready() const noexcept { return false; }
    void await_suspend(coro::coroutine_handle<SequencePromise> h) {
        h.promise().waitKind = kind;
        h.promise().waitSeconds = seconds;
        h.promise().until = std::move(until);
    }
    void await_resume() const noexcept {}
};

/// Waits `seconds` of game time (scaled by the time scale).
inline WaitAwaiter waitSeconds(double seconds) {
    return {WaitKind::GameTime, seconds, {}};
}
/// Waits `seconds` of real time; runs on while the game is paused.
inline WaitAwaiter waitRealSeconds(double seconds) {
    return {WaitKind::RealTime, seconds, {}};
}
/// Resumes in the next frame.
inline WaitAwaiter nextFrame() {
    return {WaitKind::NextFrame, 0, {}};
}
/// Resumes in the first frame where `predicate` is true (checked once per frame).
inline WaitAwaiter waitUntil(std::function<bool()> predicate) {
    return {WaitKind::Until, 0, std::move(predicate)};
}

}  // namespace eng
