#pragma once

#include <array>
#include <cstdint>

namespace Engine {

// How far ahead of the frame's moment changes to the sound are placed, in
// output samples, when a device renders on its own clock, and how far past
// that moment a frame already places what it can foresee.
//
// A change reaches the mixer a little after its frame began, and by then the
// device may have rendered as far as it ever runs ahead of the clock. The
// scheduling latency has to cover that, or the change lands late. The less it
// is, the sooner the player hears what they did.
//
// What a frame can foresee (a beat, a delayed start) it places on the last
// frame before its sample rather than on the first frame after it: the frame
// looks ahead by the longest recent frame interval. So no change names a
// sample behind the frame that sends it, and the latency need not cover a
// frame interval. Looking ahead costs the player nothing (the sound still
// lands on its own sample), so it follows the frames both ways at once.
//
// So, over the last WINDOW_FRAMES frames: the look-ahead is the longest frame
// interval plus a margin; the latency is the furthest the device ran ahead of
// the clock, plus whatever frame interval the look-ahead could not cover, plus
// a margin for the frame's own work before it asks, kept within [MINIMUM,
// MAXIMUM]. The latency rises at once when the device runs further ahead (a
// change placed late would be off its sample) and falls only while nothing
// sounds, so notes already placed on a grid keep their spacing.
class LatencyPlan {
public:
    static constexpr int64_t MINIMUM = 1024;
    static constexpr int64_t MAXIMUM = 2048;
    // Beyond this a frame is a stall, not a rhythm: looking further ahead
    // would only move beats far from the frames that play them.
    static constexpr int64_t MAXIMUM_LOOK_AHEAD = 4096;
    static constexpr int WINDOW_FRAMES = 120;
    static constexpr int64_t MARGIN = 192;  // 4 ms
    static constexpr int64_t STEP = 64;     // the latency moves in whole steps

    // Until a full window has been measured both stay at their maximum.
    // `deviceBufferFrames` is the buffer the device took (kept for reports).
    explicit LatencyPlan(int64_t deviceBufferFrames);

    // One frame: its interval and how far the device's rendered samples ran
    // ahead of the clock at its start (negative: behind), both in samples.
    void AddFrame(int64_t intervalSamples, int64_t aheadSamples);
    // What the measured frames call for, within [MINIMUM, MAXIMUM].
    int64_t needed() const;
    // Applies `needed()`: a rise always, a fall only when `quiet`; the
    // look-ahead follows the frames either way.
    void Update(bool quiet);
    int64_t current() const { return _current; }
    int64_t lookAhead() const { return _lookAhead; }
    int64_t deviceBuffer() const { return _deviceBuffer; }

private:
    int64_t LookAheadNeeded() const;

    int64_t _deviceBuffer;
    int64_t _current = MAXIMUM;
    int64_t _lookAhead = MAXIMUM_LOOK_AHEAD;
    std::array<int64_t, WINDOW_FRAMES> _intervals{};
    std::array<int64_t, WINDOW_FRAMES> _ahead{};
    int _next = 0;
    int _count = 0;
};

}  // namespace Engine
