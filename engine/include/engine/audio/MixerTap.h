#pragma once

#include <cstdint>

namespace Engine {

// Sees every buffer the mixer renders, right after it is mixed and clamped,
// on the rendering thread (the audio callback, or the main thread when the
// frames drive the mixer). It must neither block, allocate nor touch files:
// it runs where a late buffer is heard as a click.
class MixerTap {
public:
    virtual ~MixerTap() = default;
    // `frames` interleaved stereo frames; `firstFrame` is the output sample of the first.
    virtual void OnMixed(const float* interleaved, uint32_t frames, int64_t firstFrame) = 0;
};

}  // namespace Engine
