/*
 * Maps clock moments to sample counts and back along a straight line, an anchor point plus a rate.
 * Follow compares the line with the count rendered so far and bends it a little towards that
 * count, or restarts it there when the gap passes REANCHOR. SampleOf and MomentOf read the line in
 * its two directions.
 */
#include "engine/audio/DeviceClock.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
// Critical damping of x' = u - a x, u' = -b x: b = a^2 / 4.
constexpr double PHASE_GAIN = 1.0 / DeviceClock::TIME_CONSTANT;
constexpr double RATE_GAIN = PHASE_GAIN * PHASE_GAIN / 4;
}  // namespace

DeviceClock::DeviceClock(double nominalRate) : _nominal(nominalRate), _rate(nominalRate) {}

double DeviceClock::Predicted(double moment) const { return _anchorSample + (moment - _anchorTime) * _rate; }

DeviceClock::Followed DeviceClock::Follow(double moment, int64_t rendered) {
    Followed out;
    auto anchor = [&] {
        _anchored = true;
        _anchorTime = moment;
        _anchorSample = static_cast<double>(rendered);
        _lastMoment = moment;
    };
    if (!_anchored) {
        anchor();
        out.ahead = 0;
        return out;
    }
    const double error = Predicted(moment) - static_cast<double>(rendered);
    // Too far off to steer back: the line restarts here, keeping the rate learned so far.
    if (std::fabs(error) > static_cast<double>(REANCHOR)) {
        out.reanchoredBy = std::llround(error);
        anchor();
        return out;
    }
    out.ahead = -std::llround(error);
    // The mapping stays continuous at this moment; only its slope and a small
    // share of the difference change.
    const double dt = std::clamp(moment - _lastMoment, 0.0, TIME_CONSTANT / 4);
    // Predicted reads both anchor fields, so this must come before _anchorTime moves. With dt at
    // most TIME_CONSTANT / 4, one call takes away no more than a quarter of the error.
    _anchorSample = Predicted(moment) - PHASE_GAIN * dt * error;
    _anchorTime = moment;
    if (std::fabs(error) <= static_cast<double>(RATE_EVIDENCE))
        _rate = std::clamp(_rate - RATE_GAIN * dt * error, _nominal * (1 - RATE_BOUND), _nominal * (1 + RATE_BOUND));
    _lastMoment = moment;
    return out;
}

int64_t DeviceClock::SampleOf(double moment) const { return std::llround(Predicted(moment)); }

double DeviceClock::MomentOf(int64_t sample) const {
    return _anchorTime + (static_cast<double>(sample) - _anchorSample) / _rate;
}

}  // namespace Engine
