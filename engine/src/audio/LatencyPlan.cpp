#include "engine/audio/LatencyPlan.h"

#include <algorithm>

namespace Engine {

LatencyPlan::LatencyPlan(int64_t deviceBufferFrames) : _deviceBuffer(std::max<int64_t>(0, deviceBufferFrames)) {}

void LatencyPlan::AddFrame(int64_t intervalSamples, int64_t aheadSamples) {
    _intervals[_next] = std::max<int64_t>(0, intervalSamples);
    _ahead[_next] = std::max<int64_t>(0, aheadSamples);
    _next = (_next + 1) % WINDOW_FRAMES;
    _count = std::min(_count + 1, WINDOW_FRAMES);
}

int64_t LatencyPlan::needed() const {
    if (_count < WINDOW_FRAMES) return MAXIMUM;
    const int64_t interval = *std::max_element(_intervals.begin(), _intervals.end());
    const int64_t ahead = *std::max_element(_ahead.begin(), _ahead.end());
    const int64_t raw = interval + ahead + _deviceBuffer + MARGIN;
    const int64_t stepped = (raw + STEP - 1) / STEP * STEP;
    return std::clamp(stepped, MINIMUM, MAXIMUM);
}

void LatencyPlan::Update(bool quiet) {
    const int64_t want = needed();
    if (want > _current || (quiet && want < _current)) _current = want;
}

}  // namespace Engine
