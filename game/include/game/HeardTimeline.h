#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// What the stage was doing at each output sample, kept for as long as the
// sound of it is still on its way to the player. The stage changes on the
// frame's sample; the picture shows it once the player hears that sample
// (AudioSystem::HeardSample), so it lags by the output latency and never runs
// ahead of the sound.
//
// Changes are set in sample order. Up to CAPACITY changes can wait to be
// heard; beyond that the oldest is taken as heard already. Fixed storage:
// setting and reading allocate nothing.
template <typename T, size_t CAPACITY = 8>
class HeardTimeline {
public:
    explicit HeardTimeline(T initial = T{}) : _heard(initial) {}

    // From `sample` on the stage is `value`. A change on an earlier sample
    // than the newest one is moved up to it.
    void Set(int64_t sample, const T& value) {
        if (_count > 0 && sample < At(_count - 1).sample) sample = At(_count - 1).sample;
        if (_count == CAPACITY) Drop();
        At(_count) = {sample, value};
        ++_count;
    }

    // What the stage was at `heard`; forgets the changes that `heard` has passed.
    // Samples read must not go back.
    const T& Heard(int64_t heard) {
        while (_count > 0 && At(0).sample <= heard) Drop();
        return _heard;
    }

    // The newest value set, heard or not.
    const T& newest() const { return _count > 0 ? At(_count - 1).value : _heard; }

    // Everything is heard at once (the stage is cleared).
    void Reset(const T& value) {
        _count = 0;
        _heard = value;
    }

private:
    struct Change {
        int64_t sample = 0;
        T value{};
    };
    Change& At(size_t i) { return _changes[(_first + i) % CAPACITY]; }
    const Change& At(size_t i) const { return _changes[(_first + i) % CAPACITY]; }
    void Drop() {
        _heard = At(0).value;
        _first = (_first + 1) % CAPACITY;
        --_count;
    }

    T _heard;
    std::array<Change, CAPACITY> _changes{};
    size_t _first = 0;
    size_t _count = 0;
};
