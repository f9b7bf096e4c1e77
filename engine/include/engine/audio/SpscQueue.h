#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>

namespace Engine {

// A fixed ring between exactly one producer thread and one consumer thread.
// Neither side ever waits for the other or allocates, which is what lets the
// audio callback talk to the main thread: a full queue makes TryPush return
// false (the producer keeps the item and tries later), an empty one makes
// TryPop return false.
template <class T, size_t CAPACITY>
class SpscQueue {
    static_assert(CAPACITY > 0 && (CAPACITY & (CAPACITY - 1)) == 0, "capacity is a power of two");
    static_assert(std::is_trivially_copyable_v<T>, "items are copied across threads without constructors");

public:
    static constexpr size_t capacity() { return CAPACITY; }

    // Producer side.
    bool TryPush(const T& item) {
        const size_t tail = _tail.load(std::memory_order_relaxed);
        if (tail - _headCache == CAPACITY) {
            _headCache = _head.load(std::memory_order_acquire);
            if (tail - _headCache == CAPACITY) return false;
        }
        _items[tail & (CAPACITY - 1)] = item;
        _tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer side.
    bool TryPop(T& out) {
        const size_t head = _head.load(std::memory_order_relaxed);
        if (head == _tailCache) {
            _tailCache = _tail.load(std::memory_order_acquire);
            if (head == _tailCache) return false;
        }
        out = _items[head & (CAPACITY - 1)];
        _head.store(head + 1, std::memory_order_release);
        return true;
    }

    // Either side; only a snapshot while the other side is running.
    size_t sizeApprox() const {
        return _tail.load(std::memory_order_acquire) - _head.load(std::memory_order_acquire);
    }

private:
    // Each index lives on its own cache line with the copy of the other index
    // that its owner keeps, so the two threads do not fight over one line.
    static constexpr size_t LINE = 64;
    alignas(LINE) std::atomic<size_t> _head{0};
    size_t _tailCache = 0;  // consumer's last view of _tail
    alignas(LINE) std::atomic<size_t> _tail{0};
    size_t _headCache = 0;  // producer's last view of _head
    alignas(LINE) std::array<T, CAPACITY> _items{};
};

}  // namespace Engine
