// Horror: slow and dark, 80 BPM. Pitched notes are from D natural minor
// leaving out its second (D F G A Bb C; E only passes by in the music box):
// over the shared D every combination is minor and uneasy, with the A-Bb
// rub as its sting. Metal, wind, creaks and whispers have no pitch to clash
// with.
#include "ChipVoices.h"
#include "DesignKit.h"
#include "DrumVoices.h"
#include "Filter.h"
#include "FormantVoices.h"
#include "InstrumentVoices.h"
#include "Noise.h"
#include "SoundDesign.h"

namespace ContentGen {

namespace {

// Two shared rooms. Each design below adds its dry hits to the track first and applies one of
// these last, so the whole pattern rings in the same space.
const ReverbSettings CELLAR{0.8, 0.55, 0.8, 1.0, 0.01};
const ReverbSettings CATHEDRAL{0.92, 0.45, 1.35, 1.0, 0.035};

// A random gain around 1, between 0.92 and 1.08 at the default amount, so that repeated hits don't
// sound identical.
float Humanise(Rng& rng, float amount = 0.08f) { return 1.0f + amount * rng.Bipolar(); }

void Heartbeat(Track& t, const Grid& g, Rng& rng) {
    // Lub-dub twice a bar; the second bar quickens.
    const char* bars[] = {"Xx......Xx......", "Xx....Xx....Xx.."};
    for (int bar = 0; bar < 2; ++bar)
        ForEachHit(bars[bar], [&](int step, char c) {
            KickParams k;
            k.startHz = c == 'X' ? 85.0 : 70.0;
            k.endHz = 40.0;
            k.sweep = 0.03;
            k.decay = c == 'X' ? 0.1 : 0.08;
            k.click = 0.03;
            k.drive = 2.0;
            // Over five times the default attack, which rounds off the onset so the beat is felt
            // as a thud rather than heard as a drum.
            k.attack = 0.008;
            t.Add(g.At(bar, step), Kick(k, rng), {c == 'X' ? 1.0f : 0.7f, 0.0f, 0.15f});
        });
    t.ApplyReverb(CELLAR);
}

// Each hit stacks three sounds on the same step: a low snare for the crack, a falling kick for the
// weight and a clap for the spread. All are scaled by the same v, so a softer hit keeps the
// balance between them.
void Slam(Track& t, const Grid& g, Rng& rng) {
    const char* bars[] = {"........X.......", "........X..o...."};
    for (int bar = 0; bar < 2; ++bar)
        ForEachHit(bars[bar], [&](int step, char c) {
            const float v = Velocity(c);
            SnareParams s;
            s.toneHz = 150.0;
            s.noiseDecay = 0.2;
            s.lowPass = 5000.0;
            s.highPass = 700.0;
            // Draws from rng happen in the order the layers are made, so swapping the layers
            // changes the noise in each of them.
            t.Add(g.At(bar, step), Snare(s, rng), {0.8f * v, 0.0f, 0.55f});
            KickParams boom;
            boom.startHz = 75.0;
            boom.endHz = 34.0;
            boom.decay = 0.3;
            boom.click = 0.1;
            t.Add(g.At(bar, step), Kick(boom, rng), {0.7f * v, 0.0f, 0.4f});
            t.Add(g.At(bar, step), Clap(0.2, 900.0, rng), {0.5f * v, 0.0f, 0.6f});
        });
    t.ApplyReverb(CATHEDRAL);
}

void Clock(Track& t, const Grid& g, Rng& rng) {
    for (int bar = 0; bar < 2; ++bar)
        for (int step = 0; step < 16; step += 2) {
            // Steps 0, 4, 8 and 12 get the higher, louder tick and those halfway between get the
            // lower tock, making eight clicks a bar.
            const bool tick = step % 4 == 0;
            t.Add(g.At(bar, step), Block(tick ? 2600.0 : 1750.0, 0.012, rng),
                  {(tick ? 0.8f : 0.6f) * Humanise(rng, 0.04f), 0.35f, 0.15f});
        }
    // The second bar strikes the hour, far away.
    t.Add(g.At(1, 0), MetalHit(Hz(Midi("D5")), {1.0, 2.0, 2.76, 4.07, 5.43}, 0.9, 0.002, rng), {0.35f, -0.3f, 0.6f});
    t.ApplyReverb(CELLAR);
}

// Letters choose the drum: L is D2, M is A2 and H is D3, so the drums stay on the root and fifth
// of the key. The second bar ends in a run down all three, HHMMLL from step 10, that leads back to
// the start.
void RitualDrums(Track& t, const Grid& g, Rng& rng) {
    const char* bars[] = {"L..M..M.L..HM.M.", "L..M..L.L.HHMMLL"};
    for (int bar = 0; bar < 2; ++bar)
        ForEachHit(bars[bar], [&](int step, char c) {
            const double hz = c == 'L' ? Hz(Midi("D2")) : c == 'M' ? Hz(Midi("A2")) : Hz(Midi("D3"));
            // Only the low drum has a longer decay; H shares the shorter decay and lower level of
            // M.
            const double decay = c == 'L' ? 0.28 : 0.18;
            const float v = (c == 'L' ? 1.0f : 0.75f) * Humanise(rng);
            t.Add(g.At(bar, step), Tom(hz, decay, 0.35, 0.5, rng), {v, c == 'H' ? 0.3f : c == 'M' ? -0.2f : 0.0f, 0.35f});
        });
    t.ApplyReverb(CATHEDRAL);
}

// One held chord per bar over a constant D. Only the middle note moves, from A2 up a semitone to
// Bb2, and back when the pattern repeats.
void Drone(Track& t, const Grid& g, Rng& rng) {
    const std::vector<int> chords[] = {
        {Midi("D2"), Midi("A2"), Midi("D3")},
        {Midi("D2"), Midi("Bb2"), Midi("D3")},
    };
    SynthParams p;
    p.unison = 4;
    p.detuneCents = 10.0;
    p.amp = {0.7, 1.0, 1.0, 0.5};
    p.cutoff = 420.0;
    p.resonance = 1.6;
    // One sweep cycle per bar, about 0.33 Hz at 80 BPM, so the filter ends each bar where it
    // began.
    p.sweepHz = 1.0 / g.Secs(16);
    p.sweepOctaves = 0.8;
    // Room for the release: a bar lasts 3 s, the gate closes at 2.45 s and the 0.5 s release ends
    // at 2.95 s, just before the next chord. Change the release and this margin together.
    const double gate = g.Secs(16) - 0.55;
    for (int bar = 0; bar < 2; ++bar)
        PlayChord(t, g.At(bar, 0), chords[bar], gate, {0.7f, 0.0f, 0.4f}, 0.0f,
                  [&](double hz, double gateSeconds) { return SynthWide(hz, gateSeconds, p, 0.7, rng); });
    t.ApplyReverb(CATHEDRAL);
}

// Eighth notes on one root per bar, D, D, Bb and A. Steps 6 and 14 jump up an octave, and steps 0
// and 8 are accented.
void PulseBass(Track& t, const Grid& g, Rng& rng) {
    const int roots[] = {Midi("D2"), Midi("D2"), Midi("Bb1"), Midi("A1")};
    SynthParams p;
    p.saw = 0.6;
    p.pulse = 0.5;
    p.pulseWidth = 0.3;
    p.sub = 0.5;
    p.cutoff = 180.0;
    p.filterEnv = 2.5;
    p.filterDecay = 0.1;
    p.resonance = 2.2;
    p.amp = {0.005, 0.2, 0.6, 0.08};
    p.drive = 1.5;
    std::vector<NoteEvent> notes;
    // Each note is held for 1.2 of its 2 steps, so the line stays detached; a longer hold would
    // let the 80 ms release run into the next note.
    for (int bar = 0; bar < 4; ++bar)
        for (int step = 0; step < 16; step += 2)
            notes.push_back({bar, static_cast<double>(step), 1.2, roots[bar] + (step == 6 || step == 14 ? 12 : 0),
                             step % 8 == 0 ? 1.0f : 0.75f});
    PlayNotes(t, g, notes, {1.0f, 0.0f, 0.1f}, [&](double hz, double gate, const NoteEvent&) { return Synth(hz, gate, p, rng); });
    t.ApplyReverb(CELLAR);
}

// Events give bar, step, length in steps and pitch. Several phrase ends are held a little short of
// the next note, such as 1.5 steps where 2 are free.
void MusicBox(Track& t, const Grid& g, Rng& rng) {
    const std::vector<NoteEvent> lullaby = {
        {0, 0, 2, Midi("A5")}, {0, 2, 2, Midi("D6")}, {0, 4, 2, Midi("C6")}, {0, 6, 2, Midi("A5")},
        {0, 8, 4, Midi("F5")}, {0, 12, 2, Midi("G5")}, {0, 14, 1.5, Midi("A5")},
        {1, 0, 4, Midi("Bb5")}, {1, 4, 2, Midi("A5")}, {1, 6, 2, Midi("G5")}, {1, 8, 2, Midi("F5")},
        {1, 10, 2, Midi("G5")}, {1, 12, 3.5, Midi("D5")},
        {2, 0, 2, Midi("A5")}, {2, 2, 2, Midi("D6")}, {2, 4, 2, Midi("C6")}, {2, 6, 2, Midi("A5")},
        {2, 8, 4, Midi("Bb5")}, {2, 12, 2, Midi("A5")}, {2, 14, 1.5, Midi("F5")},
        {3, 0, 4, Midi("G5")}, {3, 4, 2, Midi("F5")}, {3, 6, 2, Midi("E5")}, {3, 8, 7, Midi("D5")},
    };
    FmParams p;
    // A ratio that isn't a whole number puts the sidebands off the harmonic series, which gives
    // the metallic ring; indexDecay limits most of that brightness to the strike.
    p.ratio = 4.1;
    p.index = 1.1;
    p.indexDecay = 0.04;
    p.indexFloor = 0.05;
    p.decay = 0.8;
    p.release = 0.2;
    PlayNotes(t, g, lullaby, {0.8f, 0.3f, 0.5f}, [&](double hz, double gate, const NoteEvent&) {
        // Each note detunes its own copy, so p stays as set for the next one.
        FmParams q = p;
        // An old comb: every tooth a little out of tune.
        q.detuneCents = rng.Range(-14.0, 14.0);
        return Fm(hz, gate, q);
    });
    t.ApplyReverb(CATHEDRAL);
}

// The Bb3 between two long A3s carries the semitone sting; the second bar then sinks to the low D.
// Both bars leave the last two steps free for the release and the room.
void Cello(Track& t, const Grid& g, Rng& rng) {
    const std::vector<NoteEvent> line = {
        {0, 0, 5.5, Midi("A3")}, {0, 6, 1.8, Midi("Bb3")}, {0, 8, 6, Midi("A3")},
        {1, 0, 3.8, Midi("F3")}, {1, 4, 3.8, Midi("G3")}, {1, 8, 6, Midi("D3")},
    };
    PlayNotes(t, g, line, {1.0f, -0.25f, 0.4f}, [&](double hz, double gate, const NoteEvent&) {
        return Bowed(hz, gate, 0.22, 0.25, 0.35, rng);
    });
    t.ApplyReverb(CATHEDRAL);
}

// Four chords, one a bar, that all contain D3, so the harmony shifts around a note that stays put.
void DarkPad(Track& t, const Grid& g, Rng& rng) {
    const std::vector<int> chords[] = {
        {Midi("D3"), Midi("F3"), Midi("A3"), Midi("D4")},
        {Midi("Bb2"), Midi("D3"), Midi("F3"), Midi("Bb3")},
        {Midi("G2"), Midi("D3"), Midi("G3"), Midi("Bb3")},
        {Midi("A2"), Midi("D3"), Midi("F3"), Midi("A3")},
    };
    SynthParams p;
    p.unison = 4;
    p.detuneCents = 12.0;
    p.amp = {0.6, 1.0, 0.9, 0.45};
    p.cutoff = 650.0;
    p.resonance = 0.8;
    // Half a cycle per bar, about 0.17 Hz, so the filter travels just one half of its sweep during
    // each chord.
    p.sweepHz = 0.5 / g.Secs(16);
    p.sweepOctaves = 0.5;
    // The gate closes 0.5 s before the bar ends, which leaves room for the 0.45 s release.
    const double gate = g.Secs(16) - 0.5;
    for (int bar = 0; bar < 4; ++bar)
        PlayChord(t, g.At(bar, 0), chords[bar], gate, {0.7f, 0.0f, 0.5f}, 0.0f,
                  [&](double hz, double gateSeconds) { return SynthWide(hz, gateSeconds, p, 0.8, rng); });
    t.ApplyReverb(CATHEDRAL);
}

// The call to Organ inside the lambda isn't recursion: its arguments match the instrument voice of
// the same name, and overload resolution picks that one. D3 stays in the bass while the upper
// notes move from D minor to G minor.
void Organ(Track& t, const Grid& g, Rng& rng) {
    const std::vector<int> chords[] = {
        {Midi("D3"), Midi("A3"), Midi("D4"), Midi("F4")},
        {Midi("D3"), Midi("G3"), Midi("Bb3"), Midi("D4")},
    };
    const std::vector<double> fullOrgan = {0.6, 1.0, 0.4, 0.7, 0.3, 0.5, 0.0, 0.2, 0.2};
    const Adsr amp{0.08, 0.5, 1.0, 0.35};
    for (int bar = 0; bar < 2; ++bar)
        PlayChord(t, g.At(bar, 0), chords[bar], g.Secs(16) - 0.4, {0.8f, 0.0f, 0.6f}, 0.3f,
                  [&](double hz, double gate) { return Organ(hz, gate, fullOrgan, amp, 0.0, rng); });
    t.ApplyReverb(CATHEDRAL);
}

// Each cluster holds a neighbouring pair, A5 with Bb5 and then G5 with A5, below a fixed D6. The
// rubbing pair supplies the tension, and the amplitude shaping below supplies the movement.
void TremoloStrings(Track& t, const Grid& g, Rng& rng) {
    const std::vector<int> clusters[] = {
        {Midi("A5"), Midi("Bb5"), Midi("D6")},
        {Midi("G5"), Midi("A5"), Midi("D6")},
    };
    const double gate = g.Secs(16) - 0.35;
    for (int bar = 0; bar < 2; ++bar)
        PlayChord(t, g.At(bar, 0), clusters[bar], gate, {0.6f, 0.0f, 0.5f}, 0.5f, [&](double hz, double gateSeconds) {
            Mono tone = Bowed(hz, gateSeconds, 0.9, 0.3, 0.6, rng);
            // Fast bowing, swelling in and out over the bar.
            const double rate = 16.0 / g.Secs(16) * 2.0;
            for (size_t i = 0; i < tone.size(); ++i) {
                const double s = Seconds(static_cast<int64_t>(i));
                // The cosine starts at its peak and swings the gain between 0.1 and 1, so strokes
                // never cut out entirely. The swell on top starts at 0.4, reaches 1 halfway
                // through and falls back.
                tone[i] = static_cast<float>(tone[i] * (0.55 + 0.45 * std::cos(TWO_PI * rate * s)) *
                                             (0.4 + 0.6 * ArchLevel(s, gateSeconds + 0.3)));
            }
            return tone;
        });
    t.ApplyReverb(CATHEDRAL);
}

// Low, loud chords open each bar, and a quiet pair a semitone apart answers late in it. Steps and
// lengths are in grid units and become seconds only when played.
void BrokenPiano(Track& t, const Grid& g, Rng& rng) {
    struct Hit {
        int bar;
        double step, length;
        std::vector<int> notes;
        float velocity;
    };
    const Hit hits[] = {
        {0, 0, 6, {Midi("D2"), Midi("D3"), Midi("F3")}, 1.0f},
        {0, 10, 4, {Midi("A3"), Midi("Bb3")}, 0.5f},
        {1, 0, 6, {Midi("Bb1"), Midi("F2"), Midi("D3")}, 1.0f},
        {1, 12, 3, {Midi("A4"), Midi("Bb4")}, 0.4f},
    };
    for (const Hit& h : hits)
        PlayChord(t, g.At(h.bar, h.step), h.notes, g.Secs(h.length), {0.8f * h.velocity, 0.1f, 0.45f}, 0.2f,
                  [&](double hz, double gate) { return Piano(hz, gate, 0.4, rng.Range(12.0, 22.0), rng); });
    t.ApplyReverb(CATHEDRAL);
}

// Three singers on each of D3 and A3, an open fifth with no third, so it fits over both major and
// minor harmony.
void MonkChoir(Track& t, const Grid& g, Rng& rng) {
    SingParams p;
    p.voice = Register::Bass;
    p.amp = {0.45, 0.6, 0.9, 0.4};
    p.vibratoHz = 4.5;
    p.vibratoCents = 10.0;
    p.breath = 0.1;
    p.brightness = 0.5;
    const Vowel vowels[][2] = {{Vowel::O, Vowel::A}, {Vowel::A, Vowel::U}};
    for (int bar = 0; bar < 2; ++bar) {
        SingParams q = p;
        // The second vowel arrives at mid-bar. The tract holds the first until 80 ms before that
        // point, so at 80 BPM the glide runs from 1.42 to 1.5 s.
        q.vowels = {{0.0, vowels[bar][0]}, {g.Secs(8), vowels[bar][1]}};
        t.Add(g.At(bar, 0), Choir({Hz(Midi("D3")), Hz(Midi("A3"))}, g.Secs(16) - 0.45, q, 3, rng), {1.0f, 0.0f, 0.55f});
    }
    t.ApplyReverb(CATHEDRAL);
}

// Fills each bar with random words separated by silences. Everything is drawn from rng, so the
// same seed whispers the same words.
void Whispers(Track& t, const Grid& g, Rng& rng) {
    const char consonants[] = {'s', 'h', 'f', 'k', 't', 0};
    const Vowel vowels[] = {Vowel::A, Vowel::E, Vowel::I, Vowel::O, Vowel::U};
    for (int bar = 0; bar < 2; ++bar) {
        double step = rng.Below(2);
        // No word starts after step 12 and none lasts more than 3 steps, so the latest ends by
        // step 15, inside its bar.
        while (step < 13) {
            const double length = 1.0 + rng.Below(3);
            std::vector<Syllable> word;
            const int syllables = 1 + rng.Below(3);
            double at = 0.0;
            for (int s = 0; s < syllables; ++s) {
                // The syllables share the word equally; three in a 3-step word get one step each.
                // Sounding for 95% of that leaves a small break between them.
                const double len = g.Secs(length) / syllables;
                // The arguments of Below must equal the sizes of the two arrays, or some entries
                // are never picked or the index runs off the end.
                word.push_back({at, len * 0.95, consonants[rng.Below(6)], vowels[rng.Below(5)]});
                at += len;
            }
            t.Add(g.At(bar, step), Whisper(word, Register::Alto, rng), {0.9f * Humanise(rng, 0.2f), rng.Bipolar() * 0.8f, 0.45f});
            // The next word starts after this one plus a gap of 1 to 3 steps, so words within a
            // bar don't overlap.
            step += length + 1 + rng.Below(3);
        }
    }
    t.ApplyReverb(CATHEDRAL);
}

// High sung notes made ghostly by pitch: each slides up from five semitones below and then swings
// in a wide vibrato that sets in after 0.1 s.
void GhostWail(Track& t, const Grid& g, Rng& rng) {
    const std::vector<NoteEvent> wails = {
        {0, 0, 6, Midi("A5")}, {0, 7, 6, Midi("F5")},
        {1, 0, 5, Midi("D6")}, {1, 6, 7, Midi("C6")},
    };
    SingParams p;
    p.voice = Register::Soprano;
    // The mouth opens from U to O between 0.52 and 0.6 s, timed from the start of each note rather
    // than from the bar.
    p.vowels = {{0.0, Vowel::U}, {0.6, Vowel::O}};
    p.amp = {0.35, 0.5, 0.85, 0.4};
    p.vibratoHz = 6.0;
    p.vibratoCents = 45.0;
    p.vibratoDelay = 0.1;
    p.scoopSemitones = -5.0;
    p.scoopTime = 0.25;
    p.breath = 0.12;
    p.brightness = 0.5;
    PlayNotes(t, g, wails, {0.9f, 0.2f, 0.6f}, [&](double hz, double gate, const NoteEvent&) { return Sing(hz, gate, p, rng); });
    // Repeats come one beat apart, 0.75 s at 80 BPM, and stay in time. The echo goes before the
    // reverb so that the repeats ring in the room too.
    t.ApplyEcho({g.Secs(4), 0.3, 0.25, 2500.0, true});
    t.ApplyReverb(CATHEDRAL);
}

void NurseryRhyme(Track& t, const Grid& g, Rng& rng) {
    // The playground taunt, sung slow in minor by a child who is not there.
    const std::vector<NoteEvent> tune = {
        {0, 0, 2.5, Midi("A5")}, {0, 3, 1, Midi("F5")}, {0, 4, 2, Midi("Bb5")}, {0, 6, 2, Midi("A5")},
        {0, 8, 4, Midi("F5")},
        {1, 0, 2, Midi("G5")}, {1, 2, 2, Midi("F5")}, {1, 4, 2, Midi("G5")}, {1, 6, 2, Midi("A5")},
        {1, 8, 5, Midi("D5")},
    };
    SingParams p;
    p.voice = Register::Soprano;
    // Raising the formants by 15% without touching the pitch suggests a smaller head, which turns
    // a soprano into a child.
    p.formantShift = 1.15;
    p.amp = {0.05, 0.3, 0.8, 0.2};
    p.vibratoCents = 4.0;
    p.breath = 0.15;
    p.brightness = 0.7;
    PlayNotes(t, g, tune, {0.9f, -0.15f, 0.5f}, [&](double hz, double gate, const NoteEvent&) {
        SingParams q = p;
        // The points are only 60 ms apart, so the glide is cut to that and starts with the note: a
        // quick opening of the mouth instead of a separate syllable.
        q.vowels = {{0.0, Vowel::E}, {0.06, Vowel::A}};
        // Closing the gate 10% early lets the release of one note overlap the next less, so
        // repeated syllables stay distinct.
        return Sing(hz, gate * 0.9, q, rng);
    });
    t.ApplyEcho({g.Secs(6), 0.25, 0.2, 2000.0, true});
    t.ApplyReverb(CATHEDRAL);
}

// Walks through each bar in random chunks of 1 to 3 steps and fills a little over half of them
// with radio noise; the rest stay silent.
void Static(Track& t, const Grid& g, Rng& rng) {
    for (int bar = 0; bar < 2; ++bar) {
        int step = 0;
        while (step < 16) {
            const int length = 1 + rng.Below(3);
            if (rng.Chance(0.55)) {
                // The position of step length in bar 0 equals that many steps in frames, so At
                // serves as a conversion here. Taking 90% leaves a gap before the next chunk.
                Mono burst(static_cast<size_t>(g.At(0, length) * 0.9));
                Svf radio(rng.Range(700.0, 1800.0), 1.2);
                const bool stutter = rng.Chance(0.4);
                for (size_t i = 0; i < burst.size(); ++i) {
                    // A stutter chops the burst into 32nds.
                    const double gateOn = stutter && (i / static_cast<size_t>(g.stepFrames() / 2)) % 2 == 1 ? 0.0 : 1.0;
                    burst[i] = static_cast<float>(radio.Band(rng.Bipolar()) * gateOn);
                }
                Crush(burst, 5500.0, 5);
                // Fading comes after the crushing, so the edges are smooth ramps rather than
                // coarse steps.
                FadeEdges(burst, 96, 240);
                t.Add(g.At(bar, step), burst, {0.5f * Humanise(rng, 0.3f), rng.Bipolar() * 0.6f, 0.3f});
            }
            // Advances for silent chunks as well; without this the loop would not end when the
            // chance fails.
            step += length;
        }
    }
    // A lost station whistles as the dial turns.
    const int len = static_cast<int>(g.At(0, 6));
    Mono whistle(static_cast<size_t>(len));
    double phase = 0.0;
    for (int i = 0; i < len; ++i) {
        const double x = static_cast<double>(i) / len;
        // The whistle falls from 2400 to 900 Hz. Adding up phase sample by sample keeps the wave
        // continuous while its frequency changes.
        phase += (2400.0 - 1500.0 * x) / SAMPLE_RATE;
        whistle[i] = static_cast<float>(std::sin(TWO_PI * phase) * ArchLevel(x, 1.0) * 0.25);
    }
    t.Add(g.At(1, 8), whistle, {0.6f, 0.2f, 0.3f});
    t.ApplyReverb(CELLAR);
}

void MetalHits(Track& t, const Grid& g, Rng& rng) {
    // A struck pipe: the partials of a free bar, nowhere near a harmonic series.
    const std::vector<double> bar = {1.0, 2.76, 5.40, 8.93, 13.34, 18.64};
    t.Add(g.At(0, 0), MetalHit(Hz(Midi("D3")), bar, 1.0, 0.004, rng), {1.0f, -0.3f, 0.6f});
    // The factors 1.03 here and 0.98 below pull the pipes off the scale: A3 at 220 Hz becomes
    // 226.6 Hz.
    t.Add(g.At(0, 10), MetalHit(Hz(Midi("A3")) * 1.03, bar, 0.7, 0.006, rng), {0.6f, 0.35f, 0.6f});
    t.Add(g.At(1, 6), MetalHit(Hz(Midi("F3")) * 0.98, bar, 1.0, 0.005, rng), {0.8f, 0.1f, 0.6f});
    t.ApplyReverb(CATHEDRAL);
}

// A door hinge: stick-slip clicks whose rate glides, ringing the wood.
Mono Creak(double length, double fromRate, double toRate, Rng& rng) {
    // One-sample clicks drive three resonant filters, which ring at their own pitches; the click
    // rate is heard as the speed of the hinge.
    const int n = Frames(length);
    Mono out(static_cast<size_t>(n));
    Svf wood1(420.0, 8.0), wood2(1150.0, 6.0), wood3(2500.0, 5.0);
    double phase = 0.0;
    for (int i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / n;
        // The jitter of up to 15% is redrawn for each sample and makes the clicks slightly uneven,
        // as friction is.
        const double rate = (fromRate + (toRate - fromRate) * x) * (1.0 + 0.15 * rng.Bipolar());
        phase += rate / SAMPLE_RATE;
        double click = 0.0;
        if (phase >= 1.0) {
            // Subtracting 1 instead of resetting to 0 keeps the overshoot, so the average click
            // rate stays true.
            phase -= 1.0;
            click = 1.0;
        }
        const double v = 2.0 * wood1.Band(click) + 1.5 * wood2.Band(click) + wood3.Band(click);
        out[i] = static_cast<float>(v * ArchLevel(x, 1.0) * 6.0);
    }
    FadeEdges(out, 96, 240);
    return out;
}

// The first and third creaks speed up and the second slows down, like a door pushed, let go and
// pushed again. None of them overlap.
void Creaks(Track& t, const Grid& g, Rng& rng) {
    t.Add(g.At(0, 4), Creak(g.Secs(7), 14.0, 55.0, rng), {1.0f, -0.3f, 0.35f});
    t.Add(g.At(1, 2), Creak(g.Secs(4), 40.0, 20.0, rng), {0.8f, 0.3f, 0.35f});
    t.Add(g.At(1, 9), Creak(g.Secs(4), 25.0, 60.0, rng), {0.8f, -0.1f, 0.35f});
    t.ApplyReverb(CELLAR);
}

// Each bar is a gust that starts and ends in silence, so the bars join without a click even though
// filters and noise sources are made anew.
void Wind(Track& t, const Grid& g, Rng& rng) {
    for (int bar = 0; bar < 2; ++bar) {
        const int n = static_cast<int>(g.At(0, 16));
        Stereo gust(static_cast<size_t>(n));
        PinkNoise pinkL, pinkR;
        Svf howlL, howlR;
        OnePole baseL(500.0), baseR(500.0);
        const double wobble = bar == 0 ? 1.5 : 2.5;
        for (int i = 0; i < n; ++i) {
            const double x = static_cast<double>(i) / n;
            // The howl's centre moves between 380 and 800 Hz, starting at 590 Hz in the first bar.
            // wobble counts swings per bar, 1.5 and then 2.5, so the two gusts differ.
            const double hz = 380.0 + 420.0 * (0.5 + 0.5 * std::sin(TWO_PI * (wobble * x + 0.1 * bar)));
            howlL.Set(hz, 7.0);
            // The right howl sits 7% higher and has noise of its own, which makes the wind wide
            // instead of a point in the centre.
            howlR.Set(hz * 1.07, 7.0);
            const double env = std::pow(ArchLevel(x, 1.0), 1.5);
            const double l = pinkL.Process(rng.Bipolar()), r = pinkR.Process(rng.Bipolar());
            gust.left[i] = static_cast<float>((howlL.Band(l) * 2.5 + baseL.Low(l) * 0.8) * env);
            gust.right[i] = static_cast<float>((howlR.Band(r) * 2.5 + baseR.Low(r) * 0.8) * env);
        }
        t.Add(g.At(bar, 0), gust, {1.0f, 0.0f, 0.3f});
    }
    t.ApplyReverb(CATHEDRAL);
}

}  // namespace

// Binds each sound to its Kind and the function that renders it. The first number after the name
// equals the bars which that function fills, so a change to the loop over bars has to be matched
// here.
std::vector<SoundDesign> HorrorDesigns() {
    return {
        {Kind::Black, "Heartbeat", 2, 0, 1.0, Heartbeat},
        {Kind::Brown, "Slam", 2, 0, -1.0, Slam},
        {Kind::Gray, "Clock", 2, 0, -4.0, Clock},
        {Kind::Tan, "Ritual drums", 2, 0, -2.0, RitualDrums},
        {Kind::Blue, "Drone", 2, 0, -2.0, Drone},
        {Kind::Purple, "Pulse bass", 4, 0, -1.0, PulseBass},
        {Kind::Skyblue, "Music box", 4, 0, -3.0, MusicBox},
        {Kind::Tree, "Cello", 2, 8, -2.0, Cello},
        {Kind::Green, "Dark pad", 4, 0, -3.0, DarkPad},
        {Kind::Lime, "Organ", 2, 0, -3.0, Organ},
        {Kind::Gold, "Tremolo strings", 2, 0, -4.0, TremoloStrings},
        {Kind::Yellow, "Broken piano", 2, 0, -2.0, BrokenPiano},
        {Kind::Pink, "Monk choir", 2, 0, -2.0, MonkChoir},
        {Kind::Red, "Whispers", 2, 2, -3.0, Whispers},
        {Kind::Orange, "Ghost wail", 2, 4, -3.0, GhostWail},
        {Kind::Sun, "Nursery rhyme", 2, 0, -2.0, NurseryRhyme},
        {Kind::Computer, "Static", 2, 0, -6.0, Static},
        {Kind::Silver, "Metal hits", 2, 0, -3.0, MetalHits},
        {Kind::Tikko, "Creaks", 2, 0, -4.0, Creaks},
        {Kind::White, "Wind", 2, 0, -4.0, Wind},
    };
}

}  // namespace ContentGen
