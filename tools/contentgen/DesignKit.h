#pragma once

#include <vector>

#include "Music.h"
#include "Track.h"

// Small helpers the sound designs share to lay notes on a track.
namespace ContentGen {

// Every note through `voice(hz, gateSeconds, note)`, which returns the mono
// or stereo sound of that note; the note's velocity scales it.
template <typename Voice>
void PlayNotes(Track& track, const Grid& grid, const std::vector<NoteEvent>& notes, const Place& place,
               Voice&& voice) {
    for (const NoteEvent& n : notes) {
        Place p = place;
        p.gain *= n.velocity;
        track.Add(grid.At(n.bar, n.step), voice(Hz(n.midi), grid.Secs(n.length), n), p);
    }
}

// The notes of a chord at once, fanned out by `spread` across the sides
// (lowest left).
template <typename Voice>
void PlayChord(Track& track, int64_t at, const std::vector<int>& midis, double gate, const Place& place,
               float spread, Voice&& voice) {
    const int count = static_cast<int>(midis.size());
    int i = 0;
    for (int midi : midis) {
        Place p = place;
        p.pan += count > 1 ? spread * (2.0f * i / (count - 1) - 1.0f) : 0.0f;
        track.Add(at, voice(Hz(midi), gate), p);
        ++i;
    }
}

// Cuts a ringing sound short after `frames`, as a hand or the next stroke
// stops a cymbal, with a 4 ms fade so the cut does not click.
inline Mono Choke(Mono sound, int64_t frames) {
    if (frames < static_cast<int64_t>(sound.size())) {
        sound.resize(static_cast<size_t>(frames));
        FadeEdges(sound, 0, 192);
    }
    return sound;
}

}  // namespace ContentGen
