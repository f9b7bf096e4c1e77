#pragma once

#include <array>
#include <cstdint>

namespace Engine {

// How far ahead of the frame's moment changes to the sound are placed, in
// output samples, when a device renders on its own clock.
//
// A change asked for on a frame names a sample up to one frame interval
// behind that frame's moment (a beat or a delayed call the frame noticed
// late). It reaches the mixer a little after the frame began, and by then the
// device may have rendered what it had already taken ahead of the clock plus
// one more buffer. The latency has to cover all of that, or the change lands
// late and off its sample. The less it is, the sooner the player hears what
// the picture shows.
//
// So the latency follows what recent frames measured: the longest frame
// interval and the furthest the device ran ahead of the clock, over the last
// WINDOW_FRAMES frames, plus one device buffer and a margin for the frame's
// own work before it asks, kept within [MINIMUM, MAXIMUM]. It rises at once
// when frames get longer (a change placed late would be off its sample) and
// falls only while nothing sounds, so notes already placed on a grid keep
// their spacing.
class LatencyPlan {
public:
    static constexpr int64_t MINIMUM = 1024;
    static constexpr int64_t MAXIMUM = 2048;
    static constexpr int WINDOW_FRAMES = 120;
    static constexpr int64_t MARGIN = 192;  // 4 ms
    static constexpr int64_t STEP = 64;     // the latency moves in whole steps

    // Until a full window has been measured the latency stays at MAXIMUM.
    explicit LatencyPlan(int64_t deviceBufferFrames);

    // One frame: its interval and how far the device's rendered samples ran
    // ahead of the clock at its start (negative: behind), both in samples.
    void AddFrame(int64_t intervalSamples, int64_t aheadSamples);
    // What the measured frames call for, within [MINIMUM, MAXIMUM].
    int64_t needed() const;
    // Applies `needed()`: a rise always, a fall only when `quiet`.
    void Update(bool quiet);
    int64_t current() const { return _current; }

private:
    int64_t _deviceBuffer;
    int64_t _current = MAXIMUM;
    std::array<int64_t, WINDOW_FRAMES> _intervals{};
    std::array<int64_t, WINDOW_FRAMES> _ahead{};
    int _next = 0;
    int _count = 0;
};

}  // namespace Engine
