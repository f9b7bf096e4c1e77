/*
 * Mixes voices into a circular stereo buffer and runs effects round it as if it repeated for ever.
 * Add writes to a dry bus and, scaled by the send, to a second bus; the echo works on both, and
 * the reverb turns the second into room sound, adds it to the dry bus and empties it. An effect
 * reaches only what was added before it, so voices come first.
 */
#include "Track.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ContentGen {

namespace {

void PanGains(float pan, float& l, float& r) {
    // Pan becomes an angle from 0 to 90 degrees. The factor sqrt(2) makes the centre 1.0 on both
    // sides, while hard left gives 1.41 and 0.
    const double angle = (std::clamp(static_cast<double>(pan), -1.0, 1.0) + 1.0) * PI / 4.0;
    l = static_cast<float>(std::cos(angle) * std::sqrt(2.0));
    r = static_cast<float>(std::sin(angle) * std::sqrt(2.0));
}

int64_t Wrap(int64_t i, int64_t n) {
    i %= n;
    // C++ remainders keep the sign: -1 in a track of 8 frames gives -1, then 7.
    return i < 0 ? i + n : i;
}

int WarmUps(double tailSeconds, int frames) {
    // A tail of 2.5 track lengths gives 1 + 3 = 4 passes.
    return 1 + static_cast<int>(std::ceil(tailSeconds * SAMPLE_RATE / frames));
}

}  // namespace

Track::Track(int beatFrames, int beats)
    : _beatFrames(beatFrames), _dry(static_cast<size_t>(beatFrames) * beats), _send(_dry.frames()) {
    if (beatFrames <= 0 || beats <= 0) throw std::invalid_argument("a track needs at least one beat");
}

void Track::Add(int64_t start, const Mono& voice, const Place& place) {
    float l, r;
    PanGains(place.pan, l, r);
    const int64_t n = frames();
    int64_t at = Wrap(start, n);
    for (float v : voice) {
        const float s = v * place.gain;
        _dry.left[at] += s * l;
        _dry.right[at] += s * r;
        if (place.send != 0.0f) {
            _send.left[at] += s * place.send * l;
            _send.right[at] += s * place.send * r;
        }
        if (++at == n) at = 0;
    }
}

void Track::Add(int64_t start, const Stereo& voice, const Place& place) {
    float l, r;
    PanGains(place.pan, l, r);
    const int64_t n = frames();
    int64_t at = Wrap(start, n);
    for (size_t i = 0; i < voice.frames(); ++i) {
        const float sl = voice.left[i] * place.gain * l, sr = voice.right[i] * place.gain * r;
        _dry.left[at] += sl;
        _dry.right[at] += sr;
        if (place.send != 0.0f) {
            _send.left[at] += sl * place.send;
            _send.right[at] += sr * place.send;
        }
        if (++at == n) at = 0;
    }
}

void Track::ApplyEcho(const EchoSettings& settings) {
    // Each bus needs its own echo memory, or one would leak into the other.
    Echo dry(settings), sent(settings);
    ProcessAsLoop(_dry, WarmUps(dry.decayTime(), frames()), [&](float& l, float& r) { dry.Process(l, r); });
    ProcessAsLoop(_send, WarmUps(sent.decayTime(), frames()), [&](float& l, float& r) { sent.Process(l, r); });
}

void Track::ApplyReverb(const ReverbSettings& settings, float wet) {
    Reverb room(settings);
    Stereo wetBus(_send.frames());
    ProcessAsLoop(_send, WarmUps(room.decayTime(), frames()), [&](float& l, float& r) {
        float ol, orr;
        room.Process(l, r, ol, orr);
        l = ol;
        r = orr;
    });
    for (size_t i = 0; i < _dry.frames(); ++i) {
        _dry.left[i] += _send.left[i] * wet;
        _dry.right[i] += _send.right[i] * wet;
    }
    // Emptied so that a second reverb would not process this room sound again.
    _send = Stereo(_dry.frames());
}

}  // namespace ContentGen
