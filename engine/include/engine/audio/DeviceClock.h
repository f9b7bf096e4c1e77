#pragma once

#include <cstdint>
#include <optional>

namespace Engine {

// Maps the frames' clock (seconds) to the samples an audio device renders,
// when the device renders on its own clock.
//
// The device reports whole buffers (a staircase), and its rate is never
// exactly the machine's: a sound card's crystal is a few parts per million
// off, and a driver that paces itself by sleeping (SDL's dummy and disk
// drivers) runs a few percent slow. A mapping at the nominal rate would drift
// from what the device has rendered, and with it the sample the player is said
// to hear. So the clock follows both the device's rate and its position: each
// frame it compares the sample it predicts with the device's count and
// corrects a little of the difference, a second-order loop critically damped
// with a time constant of TIME_CONSTANT seconds (it settles in about two of
// them, a few seconds in all, even on a device a few percent off). The
// corrections are small
// (a few samples a frame), so moments a frame apart stay as many samples apart
// as the device really renders in that time. A difference beyond REANCHOR
// samples (a stall of the device or of the app) starts the mapping afresh at
// the device's count, keeping the learnt rate.
class DeviceClock {
public:
    static constexpr double TIME_CONSTANT = 0.5;
    static constexpr int64_t REANCHOR = 4800;
    // A difference this large is a disturbance (a stall beginning), not the
    // device's rate: it moves the position, not the rate.
    static constexpr int64_t RATE_EVIDENCE = 1920;
    // The learnt rate stays within this fraction of the nominal one.
    static constexpr double RATE_BOUND = 0.1;

    explicit DeviceClock(double nominalRate);

    struct Followed {
        // How far the device's count ran ahead of the prediction (negative:
        // behind), measured before this frame's correction; nothing on a re-anchor.
        std::optional<int64_t> ahead;
        int64_t reanchoredBy = 0;  // the difference that started it afresh
    };
    // One frame: its moment on the frames' clock and the device's count then.
    Followed Follow(double moment, int64_t rendered);

    int64_t SampleOf(double moment) const;
    double MomentOf(int64_t sample) const;
    double rate() const { return _rate; }
    bool isAnchored() const { return _anchored; }

private:
    double Predicted(double moment) const;

    double _nominal;
    double _rate;
    bool _anchored = false;
    double _anchorTime = 0;
    double _anchorSample = 0;
    double _lastMoment = 0;
};

}  // namespace Engine
