#pragma once

#include <cmath>
#include <cstdint>
#include <string_view>

namespace ContentGen {

// "C4" = 60, "Bb3" = 58, "F#5" = 78. Usable in constant tables.
constexpr int Midi(std::string_view name) {
    constexpr int CLASSES[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int pitch = CLASSES[name[0] - 'A'];
    size_t i = 1;
    for (; i < name.size() && (name[i] == '#' || name[i] == 'b'); ++i) pitch += name[i] == '#' ? 1 : -1;
    int octave = 0;
    for (; i < name.size(); ++i) octave = octave * 10 + (name[i] - '0');
    return pitch + 12 * (octave + 1);
}

inline double Hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

inline double Cents(double cents) { return std::pow(2.0, cents / 1200.0); }

// One beat of the game is one bar of four quarter notes, cut here into
// sixteen steps. Every design places its events on these steps, so the sounds
// of a mode stay in time with each other whichever bar they start on.
struct Grid {
    int beatFrames = 96000;

    int stepFrames() const { return beatFrames / 16; }
    // The frame of `step` (sixteenths, may be fractional) in bar `bar`.
    int64_t At(int bar, double step) const {
        return static_cast<int64_t>(bar) * beatFrames + std::llround(step * beatFrames / 16.0);
    }
    // The length of `steps` sixteenths in seconds.
    double Secs(double steps) const { return steps * beatFrames / 16.0 / 48000.0; }
};

// Hits written as one character per step: '.' rests; 'X' accent, 'x' normal,
// 'o' ghost; designs may give other letters their own meaning.
template <typename F>
void ForEachHit(std::string_view pattern, F&& hit) {
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != '.' && pattern[i] != ' ') hit(static_cast<int>(i), pattern[i]);
}

inline float Velocity(char c) {
    switch (c) {
        case 'X': return 1.0f;
        case 'x': return 0.72f;
        case 'o': return 0.42f;
        default: return 0.72f;
    }
}

// A note of a phrase: `bar` and `step` place it, `length` is its gate in steps.
struct NoteEvent {
    int bar;
    double step;
    double length;
    int midi;
    float velocity = 1.0f;
};

}  // namespace ContentGen
