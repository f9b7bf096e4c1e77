#pragma once

#include <cstdint>
#include <optional>

// The stage's one beat, counted on the output's sample clock. Beat k falls on
// start + k × length, where start is the sample the clock was (re)started on:
// a frame that notices a beat late does not move the next one, so the tempo
// does not depend on the frame rate or on how evenly frames come. Samples are
// AudioSystem's (SampleOfMoment's scale, before the output latency).
class BeatClock {
public:
    // Seconds as whole samples, rounded to the nearest. A beat length is
    // rounded once, so every beat has the same length.
    static int64_t SamplesOf(double seconds);

    // Lengths below one sample count as one.
    explicit BeatClock(int64_t lengthSamples = 1);

    int64_t length() const { return _length; }
    // Later beats follow the new length from the current beat's start on;
    // the current beat's start stays where it is.
    void SetLength(int64_t lengthSamples);

    // Beat 0 at `sample`; the clock runs from now on.
    void Restart(int64_t sample);
    bool isRunning() const { return _running; }

    // The start of the newest beat due by `now` that has not been reported
    // yet, else nothing. When several came due at once (a frame longer than a
    // beat, a stalled app) only the newest is reported: the missed ones are
    // in the past and the grid goes on from them unchanged.
    std::optional<int64_t> Advance(int64_t now);

    // The start of the beat reported last (or of the restart).
    int64_t beatStart() const { return _start + _beats * _length; }
    // The start of the beat after it.
    int64_t nextBeat() const { return beatStart() + _length; }
    // Beats since the restart.
    int64_t beats() const { return _beats; }

private:
    int64_t _length;
    int64_t _start = 0;
    int64_t _beats = 0;
    bool _running = false;
};
