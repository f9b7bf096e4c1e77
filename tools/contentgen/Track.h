#pragma once

#include <cstdint>

#include "Echo.h"
#include "Reverb.h"
#include "Signal.h"

namespace ContentGen {

// Where a voice goes on the track: level, pan (-1 left .. 1 right, constant
// power) and how much of it is sent to the room.
struct Place {
    float gain = 1.0f;
    float pan = 0.0f;
    float send = 0.0f;
};

// The canvas a sound's phrase is drawn on: as many beats as the sound has
// clips, read as a loop. Whatever runs past the end (a release, an echo, a
// room's tail) comes round again at the start, because in play the last clip
// is followed by the first.
class Track {
public:
    Track(int beatFrames, int beats);

    int frames() const { return static_cast<int>(_dry.frames()); }
    int beatFrames() const { return _beatFrames; }
    int beats() const { return frames() / _beatFrames; }

    void Add(int64_t start, const Mono& voice, const Place& place);
    // A stereo voice; `pan` balances it.
    void Add(int64_t start, const Stereo& voice, const Place& place);

    // Tempo echoes over everything added so far (sends included).
    void ApplyEcho(const EchoSettings& settings);
    // The room: everything sent so far, reverberated, joins the dry sound.
    void ApplyReverb(const ReverbSettings& settings, float wet = 1.0f);

    const Stereo& mix() const { return _dry; }
    Stereo TakeMix() { return std::move(_dry); }

private:
    int _beatFrames;
    Stereo _dry, _send;
};

// Runs a stateful stereo process over `buffer` as over an endless loop of it:
// the process first runs `warmUps` times over the buffer to fill its memory,
// then once more for real, so what leaves the end of one round is heard at
// the start of the next.
template <typename Process>
void ProcessAsLoop(Stereo& buffer, int warmUps, Process&& process) {
    const size_t n = buffer.frames();
    for (int pass = 0; pass < warmUps; ++pass)
        for (size_t i = 0; i < n; ++i) {
            float l = buffer.left[i], r = buffer.right[i];
            process(l, r);
        }
    for (size_t i = 0; i < n; ++i) process(buffer.left[i], buffer.right[i]);
}

}  // namespace ContentGen
