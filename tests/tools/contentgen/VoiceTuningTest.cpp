/*
 * Renders notes with the generator's voices and checks that they sound at the frequency their name
 * stands for. A note name goes through Midi and Hz to a target frequency, a voice renders samples
 * for it, and MeasuredHz recovers the pitch from those samples by autocorrelation. The distance
 * between target and result is judged in cents against a limit per voice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ChipVoices.h"
#include "FormantVoices.h"
#include "InstrumentVoices.h"
#include "Music.h"
#include "Rng.h"

using namespace ContentGen;

namespace {

// The fundamental of `s` from `from` on, by the strongest autocorrelation
// lag (refined between samples), searched around the expected pitch.
double MeasuredHz(const Mono& s, size_t from, double expectedHz) {
    const size_t window = 4096;
    const double period = SAMPLE_RATE / expectedHz;
    const int lo = static_cast<int>(period * 0.8), hi = static_cast<int>(period * 1.25) + 2;
    std::vector<double> r(static_cast<size_t>(hi + 2), 0.0);
    // One lag beyond each end of the search is summed too, so that best - 1 and best + 1 below
    // hold real sums.
    for (int lag = lo - 1; lag <= hi + 1; ++lag)
        for (size_t i = from; i < from + window; ++i) r[lag] += static_cast<double>(s[i]) * s[i + lag];
    int best = lo;
    for (int lag = lo; lag <= hi; ++lag)
        if (r[lag] > r[best]) best = lag;
    const double a = r[best - 1], b = r[best], c = r[best + 1];
    // The vertex of the parabola through the three sums around the peak. With a = 0.8, b = 1 and c
    // = 0.9 it is 1/6 of a sample towards c. At a period of 46 samples a whole lag is about 37
    // cents, far coarser than the limits tested.
    const double offset = 0.5 * (a - c) / (a - 2 * b + c);
    return SAMPLE_RATE / (best + offset);
}

TEST(VoiceTuning, PitchedVoicesPlayTheNoteAsked) {
    struct Case {
        const char* voice;
        std::function<Mono(double, Rng&)> make;
        double cents = 3.0;
    };
    const Case cases[] = {
        {"pluck", [](double hz, Rng& rng) { return Pluck(hz, 0.5, 0.5, 1.5, rng); }},
        {"synth", [](double hz, Rng& rng) { return Synth(hz, 0.5, SynthParams{}, rng); }},
        {"fm", [](double hz, Rng&) { return Fm(hz, 0.5, FmParams{}); }},
        {"chip pulse", [](double hz, Rng&) { return Chip(hz, 0.5, ChipParams{}); }},
        {"chip triangle", [](double hz, Rng&) {
             ChipParams p;
             p.wave = ChipWave::Triangle;
             return Chip(hz, 0.5, p);
         }},
        {"organ", [](double hz, Rng& rng) { return Organ(hz, 0.5, {0, 1, 0, 0.5}, Adsr{}, 0.0, rng); }},
        // Stretched partials pull the heard period a shade sharp, as on a real piano.
        {"piano", [](double hz, Rng& rng) { return Piano(hz, 0.5, 0.5, 0.0, rng); }, 5.0},
        {"voice", [](double hz, Rng& rng) {
             SingParams p;
             p.vibratoCents = 0.0;
             p.wanderCents = 0.0;
             p.breath = 0.0;
             return Sing(hz, 0.5, p, rng);
         }},
    };
    for (const Case& c : cases)
        for (const char* note : {"A2", "E4", "C6"}) {
            if (std::string(c.voice) == "voice" && std::string(note) == "C6") continue;  // above a singer's range
            // A fresh generator with the same seed for each note keeps a result independent of the
            // cases run before it.
            Rng rng(5);
            const double hz = Hz(Midi(note));
            const Mono s = c.make(hz, rng);
            const double cents = 1200.0 * std::log2(MeasuredHz(s, 4800, hz) / hz);
            EXPECT_NEAR(cents, 0.0, c.cents) << c.voice << " " << note;
        }
}

TEST(VoiceTuning, NoteNamesAreMidiNumbers) {
    EXPECT_EQ(Midi("C4"), 60);
    EXPECT_EQ(Midi("A4"), 69);
    EXPECT_EQ(Midi("Bb1"), 34);
    EXPECT_EQ(Midi("F#5"), 78);
    EXPECT_DOUBLE_EQ(Hz(69), 440.0);
}

}  // namespace
