#pragma once
// A bounded single-producer, single-consumer queue without locks: one thread pushes, one
// other thread pops. Used between the main thread and the audio callback, which must
// never wait for a lock. Capacity is a power of two; push fails (returns false) when full.
#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

namespace eng {

template <class T, size_t Capacity>
class SpscQueue {
    static_assert((Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    /// Producer thread only.
    bool push(const T& value) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == Capacity) return false;
        items_[tail & (Capacity - 1)] = value;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }
    /// Consumer thread only.
    std::optional<T> pop() {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return std::nullopt;
        T value = items_[head & (Capacity - 1)];
        head_.store(head + 1, std::memory_order_release);
        return value;
    }
    /// Approximate from any thread.
    size_t size() const { return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire); }

private:
    std::array<T, Capacity> items_{};
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace eng
