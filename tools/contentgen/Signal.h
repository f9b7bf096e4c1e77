#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Sample buffers and the one rate everything is made at: the game's mixer
// runs at 48 kHz, so clips made at that rate play without resampling.
namespace ContentGen {

constexpr int SAMPLE_RATE = 48000;
constexpr double PI = 3.14159265358979323846;
constexpr double TWO_PI = 2.0 * PI;

using Mono = std::vector<float>;

struct Stereo {
    std::vector<float> left, right;

    Stereo() = default;
    explicit Stereo(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t frames() const { return left.size(); }
};

inline int Frames(double seconds) { return static_cast<int>(std::lround(seconds * SAMPLE_RATE)); }
inline double Seconds(int64_t frames) { return static_cast<double>(frames) / SAMPLE_RATE; }

inline double DbToGain(double db) { return std::pow(10.0, db / 20.0); }
inline double GainToDb(double gain) { return 20.0 * std::log10(std::max(gain, 1e-12)); }

// Raised-cosine ramps over the first `in` and last `out` frames. Every sound
// made here starts and ends at zero, so a voice that is cut or restarted
// never jumps.
inline void FadeEdges(std::vector<float>& s, int in, int out) {
    const int n = static_cast<int>(s.size());
    in = std::min(in, n);
    out = std::min(out, n);
    for (int i = 0; i < in; ++i) s[i] *= static_cast<float>(0.5 - 0.5 * std::cos(PI * i / in));
    for (int i = 0; i < out; ++i) s[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(PI * i / out));
}

inline void Scale(std::vector<float>& s, double gain) {
    for (float& v : s) v = static_cast<float>(v * gain);
}

inline float Peak(const std::vector<float>& s) {
    float p = 0.0f;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

// Soft saturation that keeps small signals unchanged in level.
inline double Saturate(double x, double drive) {
    if (drive <= 0.0) return x;
    return std::tanh(x * drive) / std::tanh(drive);
}

}  // namespace ContentGen
