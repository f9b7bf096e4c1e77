#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Engine {

// A ring of 16-bit samples between exactly one producer thread and one
// consumer thread, for blocks rather than single items. Its memory is taken
// once, by the constructor; neither side waits for the other or allocates.
class SampleRing {
public:
    // Room for `capacity` samples, rounded up to a power of two.
    explicit SampleRing(size_t capacity);
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    size_t capacity() const { return _mask + 1; }

    // Producer side: the room there is now.
    size_t FreeSpace() const { return capacity() - (_tail.load(std::memory_order_relaxed) - _head.load(std::memory_order_acquire)); }
    // Producer side: the free run of up to `count` samples the producer may fill,
    // then Commit how many it filled. A run stops at the ring's end; a second
    // call continues from the start.
    int16_t* WriteRun(size_t count, size_t& granted);
    void Commit(size_t count) { _tail.store(_tail.load(std::memory_order_relaxed) + count, std::memory_order_release); }

    // Consumer side: copies out up to `count` samples; how many it copied.
    size_t Read(int16_t* out, size_t count);

private:
    size_t _mask;
    std::unique_ptr<int16_t[]> _samples;
    alignas(64) std::atomic<size_t> _head{0};
    alignas(64) std::atomic<size_t> _tail{0};
};

}  // namespace Engine
