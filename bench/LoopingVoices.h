#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/audio/Mixer.h"

// Mixer benchmarks' load: `voices` looping sine clips of different lengths, so
// voices wrap at different places, started at half gain.
namespace BenchVoices {

inline std::vector<std::vector<int16_t>> LoopingClips(int voices) {
    std::vector<std::vector<int16_t>> clips;
    for (int v = 0; v < voices; ++v) {
        std::vector<int16_t> clip(2 * (24000 + 1000 * v));
        for (size_t i = 0; i < clip.size(); ++i)
            clip[i] = static_cast<int16_t>(3277.0f * std::sin(0.01f * static_cast<float>(i) * (v + 1)));
        clips.push_back(std::move(clip));
    }
    return clips;
}

// The clips must outlive the mixer's voices.
inline void StartLooping(Engine::Mixer& mixer, const std::vector<std::vector<int16_t>>& clips) {
    for (size_t v = 0; v < clips.size(); ++v) {
        Engine::MixerCommand c;
        c.kind = Engine::MixerCommand::Kind::Start;
        c.voice = static_cast<uint16_t>(v);
        c.generation = 1;
        c.samples = clips[v].data();
        c.frames = static_cast<uint32_t>(clips[v].size() / 2);
        c.gain = 0.5f;
        c.loop = true;
        mixer.Submit(c);
    }
}

}  // namespace BenchVoices
