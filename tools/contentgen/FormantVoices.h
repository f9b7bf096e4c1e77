#pragma once

#include <vector>

#include "Envelope.h"
#include "Rng.h"
#include "Signal.h"

// Voices: a buzzing source (or breath) through the resonances of a vocal
// tract set for a vowel.
namespace ContentGen {

enum class Vowel { A, E, I, O, U };
enum class Register { Bass, Tenor, Alto, Soprano };

// The vowel sung from `time` (seconds into the note); between two points the
// tract glides from one to the next.
struct VowelPoint {
    double time;
    Vowel vowel;
};

struct SingParams {
    Register voice = Register::Alto;
    std::vector<VowelPoint> vowels = {{0.0, Vowel::A}};
    Adsr amp{0.04, 0.2, 0.9, 0.15};
    double vibratoHz = 5.2, vibratoCents = 22.0, vibratoDelay = 0.18;
    double wanderCents = 6.0;   // slow random drift: a sung pitch is never quite still
    double breath = 0.05;       // air in the tone
    double scoopSemitones = 0.0, scoopTime = 0.06;  // starts this far off and slides in
    double bendSemitones = 0.0; // drifts this far over the gate (a falling shout)
    double brightness = 1.0;    // 0 dark and soft .. 1 full
    double formantShift = 1.0;  // >1 smaller, younger tract
    double roughness = 0.0;     // shouted strain
};

Mono Sing(double hz, double gate, const SingParams& p, Rng& rng);

// A section: `singers` voices per pitch, each with its own drift and vibrato,
// spread across the two sides.
Stereo Choir(const std::vector<double>& hzs, double gate, const SingParams& p, int singers, Rng& rng);

// One whispered syllable: an optional consonant ('s', 'h', 'f' for "sh",
// 'k', 't'; 0 none) then the breathed vowel.
struct Syllable {
    double start, length;
    char consonant;
    Vowel vowel;
};
Mono Whisper(const std::vector<Syllable>& syllables, Register voice, Rng& rng);

// Mouth percussion.
Mono MouthKick(Rng& rng);
Mono MouthSnare(Rng& rng);
Mono MouthHat(double length, Rng& rng);

// A shouted word ("hey!", "ho!", "yeah!"): a breath, then a strained vowel
// that falls in pitch.
Mono Shout(double hz, const std::vector<VowelPoint>& vowels, double length, Register voice, Rng& rng);

}  // namespace ContentGen
