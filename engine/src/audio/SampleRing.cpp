/*
 * A lock-free ring of samples for one writing and one reading thread, each advancing its own index
 * and publishing it with release order.
 */
#include "engine/audio/SampleRing.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Engine {

// Rounded up to a power of two, 1000 to 1024, so that masking an ever-growing index gives its
// place.
SampleRing::SampleRing(size_t capacity)
    : _mask(std::bit_ceil(std::max<size_t>(capacity, 2)) - 1), _samples(new int16_t[_mask + 1]()) {}

int16_t* SampleRing::WriteRun(size_t count, size_t& granted) {
    const size_t tail = _tail.load(std::memory_order_relaxed);
    const size_t used = tail - _head.load(std::memory_order_acquire);
    const size_t offset = tail & _mask;
    // Stops at the storage's end; callers ask again for the rest.
    granted = std::min({count, capacity() - used, capacity() - offset});
    return _samples.get() + offset;
}

size_t SampleRing::Read(int16_t* out, size_t count) {
    const size_t head = _head.load(std::memory_order_relaxed);
    const size_t available = _tail.load(std::memory_order_acquire) - head;
    const size_t n = std::min(count, available);
    const size_t offset = head & _mask;
    const size_t first = std::min(n, capacity() - offset);
    std::memcpy(out, _samples.get() + offset, first * sizeof(int16_t));
    std::memcpy(out + first, _samples.get(), (n - first) * sizeof(int16_t));
    // Published after copying, or the writer could overwrite unread samples.
    _head.store(head + n, std::memory_order_release);
    return n;
}

}  // namespace Engine
