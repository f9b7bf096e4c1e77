/*
 * Chooses a latency and a look-ahead from the worst values in a window of recent frames. AddFrame
 * fills the window as a ring, and Update turns its maxima into the two current settings.
 */
#include "engine/audio/LatencyPlan.h"

#include <algorithm>

namespace Engine {

namespace {
// Rounds up to a whole STEP: if STEP were 256, 256 would stay 256 and 257 would become 512.
int64_t Stepped(int64_t samples) { return (samples + LatencyPlan::STEP - 1) / LatencyPlan::STEP * LatencyPlan::STEP; }
}  // namespace

LatencyPlan::LatencyPlan(int64_t deviceBufferFrames) : _deviceBuffer(std::max<int64_t>(0, deviceBufferFrames)) {}

void LatencyPlan::AddFrame(int64_t intervalSamples, int64_t aheadSamples) {
    _intervals[_next] = std::max<int64_t>(0, intervalSamples);
    _ahead[_next] = std::max<int64_t>(0, aheadSamples);
    _next = (_next + 1) % WINDOW_FRAMES;
    _count = std::min(_count + 1, WINDOW_FRAMES);
}

int64_t LatencyPlan::LookAheadNeeded() const {
    // A window not yet full proves nothing about the worst frame, so the largest value holds until
    // then.
    if (_count < WINDOW_FRAMES) return MAXIMUM_LOOK_AHEAD;
    const int64_t interval = *std::max_element(_intervals.begin(), _intervals.end());
    return std::min(Stepped(interval + MARGIN), MAXIMUM_LOOK_AHEAD);
}

int64_t LatencyPlan::needed() const {
    if (_count < WINDOW_FRAMES) return MAXIMUM;
    const int64_t interval = *std::max_element(_intervals.begin(), _intervals.end());
    const int64_t ahead = *std::max_element(_ahead.begin(), _ahead.end());
    // A frame longer than the look-ahead can reach leaves a change named up
    // to the rest of that frame behind the frame that sends it.
    const int64_t uncovered = std::max<int64_t>(0, interval - LookAheadNeeded());
    return std::clamp(Stepped(uncovered + ahead + MARGIN), MINIMUM, MAXIMUM);
}

void LatencyPlan::Update(bool quiet) {
    const int64_t want = needed();
    // More latency is taken at once, since waiting would risk late changes; less is taken only
    // while quiet.
    if (want > _current || (quiet && want < _current)) _current = want;
    _lookAhead = LookAheadNeeded();
}

}  // namespace Engine
