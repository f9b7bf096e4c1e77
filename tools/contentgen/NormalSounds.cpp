// Normal: bright pop at 120 BPM. Every pitched note is from C major
// pentatonic (C D E G A), which has no semitone or tritone in it, so any
// bar of any sound sounds right against any bar of any other, whichever
// clip each performer happens to be on.
#include "DesignKit.h"
#include "DrumVoices.h"
#include "FormantVoices.h"
#include "InstrumentVoices.h"
#include "SoundDesign.h"

namespace ContentGen {

namespace {

// ROOM serves ten of the sounds here and HALL nine, so a change to either is heard in each of
// them; only Bass uses neither.
const ReverbSettings ROOM{0.78, 0.35, 0.7, 1.0, 0.008};
const ReverbSettings HALL{0.87, 0.3, 1.0, 1.0, 0.02};

// If Bipolar stays within -1 to 1, the default amount gives a factor between 0.92 and 1.08. Each
// call draws from rng, so adding or removing one shifts the random values drawn after it.
float Humanise(Rng& rng, float amount = 0.08f) { return 1.0f + amount * rng.Bipolar(); }

void Kicks(Track& t, const Grid& g, Rng& rng) {
    // One string per bar, one character per sixteenth: indexes 0, 4, 8 and 12 are the quarter
    // notes. The ghost at index 14 of the second bar is the one difference between the two.
    const char* bars[] = {"X...x...X...x...", "X...x...X...x.o."};
    for (int bar = 0; bar < 2; ++bar)
        ForEachHit(bars[bar], [&](int step, char c) {
            KickParams k;
            k.startHz = 150.0;
            k.endHz = 50.0;
            k.decay = c == 'o' ? 0.07 : 0.12;
            const float v = c == 'X' ? 1.0f : c == 'x' ? 0.92f : 0.45f;
            t.Add(g.At(bar, step), Kick(k, rng), {v, 0.0f, 0.04f});
        });
    t.ApplyReverb(ROOM);
}

void Claps(Track& t, const Grid& g, Rng& rng) {
    const char* bars[] = {"....X.......X...", "....X.......X.oo"};
    for (int bar = 0; bar < 2; ++bar)
        ForEachHit(bars[bar], [&](int step, char c) {
            SnareParams s;
            s.toneHz = 200.0;
            const float v = Velocity(c) * Humanise(rng, 0.05f);
            t.Add(g.At(bar, step), Snare(s, rng), {0.7f * v, 0.0f, 0.25f});
            // Accents layer a clap over the snare at the same frame; ghosts get the snare alone,
            // at 0.7 × 0.42 or about 0.29 before the random factor.
            if (c == 'X') t.Add(g.At(bar, step), Clap(0.11, 1300.0, rng), {0.8f * v, 0.05f, 0.3f});
        });
    t.ApplyReverb(ROOM);
}

void Hats(Track& t, const Grid& g, Rng& rng) {
    for (int bar = 0; bar < 2; ++bar)
        for (int step = 0; step < 16; ++step) {
            // Steps 2, 6, 10 and 14 are open, halfway between the quarter notes. At 96000 frames
            // per beat a step is 6000 frames or 125 ms, which is what the choke below allows each
            // stroke.
            const bool open = step % 4 == 2;
            const float v = (step % 4 == 0 ? 0.6f : open ? 0.55f : 0.32f) * Humanise(rng, 0.12f);
            // An open hat rings until the next stroke closes it.
            t.Add(g.At(bar, step), Choke(HiHat(open ? 0.13 : 0.03, 1.0, rng), g.stepFrames()), {v, 0.25f, 0.1f});
        }
    // The second bar ends on a little roll into the next.
    t.Add(g.At(1, 15.5), HiHat(0.025, 1.05, rng), {0.3f, 0.25f, 0.1f});
    t.ApplyReverb(ROOM);
}

void Congas(Track& t, const Grid& g, Rng& rng) {
    const char* bars[] = {"...h..hl..h...l.", "...h..h.l..hl.h."};
    for (int bar = 0; bar < 2; ++bar) {
        ForEachHit(bars[bar], [&](int step, char c) {
            const double hz = c == 'h' ? Hz(Midi("E4")) : Hz(Midi("A3"));
            t.Add(g.At(bar, step), Tom(hz, 0.09, 0.12, 0.7, rng), {0.8f * Humanise(rng), 0.3f, 0.15f});
        });
        // The shaker fills all sixteen steps, with the odd ones louder at 0.5 against 0.28, which
        // puts the weight between the eighths. It is panned to the other side from the congas.
        for (int step = 0; step < 16; ++step)
            t.Add(g.At(bar, step), Shaker(0.09, 6500.0, rng),
                  {(step % 2 ? 0.5f : 0.28f) * Humanise(rng, 0.15f), -0.45f, 0.1f});
    }
    t.ApplyReverb(ROOM);
}

void Bass(Track& t, const Grid& g, Rng& rng) {
    // The riff adds 0, 7 or 12 semitones to a root, so each root needs its fifth in the scale as
    // well: C gives G, A gives E, D gives A and G gives D. A root on E would bring in B, which is
    // outside the pentatonic.
    const int roots[] = {Midi("C2"), Midi("A1"), Midi("D2"), Midi("G1")};
    struct Hit {
        double step, length;
        int interval;
    };
    const Hit riff[] = {{0, 2, 0}, {3, 1, 0}, {6, 1, 12}, {8, 2, 0}, {11, 1, 7}, {12, 1, 12}, {14, 1.5, 7}};
    SynthParams p;
    p.saw = 0.7;
    p.pulse = 0.4;
    p.sub = 0.7;
    p.cutoff = 260.0;
    p.filterEnv = 2.6;
    p.filterDecay = 0.09;
    p.resonance = 1.3;
    p.amp = {0.003, 0.2, 0.8, 0.05};
    p.drive = 1.4;
    std::vector<NoteEvent> notes;
    // Gates are cut to 85 percent of the written length, leaving a gap before the next note: the
    // first hit of a bar lasts 1.7 steps out of 2. That hit has full velocity, and the rest of the
    // bar sits at 0.85.
    for (int bar = 0; bar < 4; ++bar)
        for (const Hit& h : riff) notes.push_back({bar, h.step, h.length * 0.85, roots[bar] + h.interval, h.step == 0 ? 1.0f : 0.85f});
    PlayNotes(t, g, notes, {1.0f, 0.0f, 0.0f}, [&](double hz, double gate, const NoteEvent&) { return Synth(hz, gate, p, rng); });
}

void PluckLead(Track& t, const Grid& g, Rng& rng) {
    // Entries are bar, step, length in steps and pitch, with velocity left at its default of 1. A
    // new note must keep to C, D, E, G and A, or it can clash with the other sounds.
    const std::vector<NoteEvent> melody = {
        {0, 0, 1.5, Midi("E5")}, {0, 2, 1.5, Midi("G5")}, {0, 4, 1.5, Midi("A5")}, {0, 6, 1, Midi("G5")},
        {0, 7, 2, Midi("E5")},   {0, 10, 1.5, Midi("D5")}, {0, 12, 3, Midi("E5")},
        {1, 0, 1.5, Midi("C5")}, {1, 2, 1.5, Midi("D5")}, {1, 4, 1.5, Midi("E5")}, {1, 7, 2, Midi("G5")},
        {1, 10, 1.5, Midi("E5")}, {1, 12, 1.5, Midi("D5")}, {1, 14, 1.2, Midi("C5")},
        {2, 0, 1.5, Midi("E5")}, {2, 2, 1.5, Midi("G5")}, {2, 4, 1.5, Midi("A5")}, {2, 6, 1, Midi("C6")},
        {2, 7, 2, Midi("A5")},   {2, 10, 1.5, Midi("G5")}, {2, 12, 3, Midi("A5")},
        {3, 0, 1.5, Midi("G5")}, {3, 3, 1.5, Midi("E5")}, {3, 6, 1.5, Midi("D5")}, {3, 8, 3, Midi("C5")},
        {3, 12, 1.5, Midi("D5")}, {3, 14, 1.2, Midi("E5")},
    };
    SynthParams p;
    p.saw = 0.8;
    p.pulse = 0.35;
    p.pulseWidth = 0.3;
    p.unison = 2;
    p.detuneCents = 8.0;
    p.amp = {0.002, 0.35, 0.2, 0.1};
    p.cutoff = 900.0;
    p.filterEnv = 3.0;
    p.filterDecay = 0.12;
    p.keyTrack = 0.5;
    PlayNotes(t, g, melody, {0.9f, 0.0f, 0.2f}, [&](double hz, double gate, const NoteEvent&) { return Synth(hz, gate, p, rng); });
    // Three sixteenths are 0.375 s at 96000 frames per beat. Because the time comes from the grid,
    // the echo of a note on step 0 falls on step 3 and stays in time at another beat length.
    t.ApplyEcho({g.Secs(3), 0.35, 0.3, 3500.0, true});
    t.ApplyReverb(HALL);
}

void Flute(Track& t, const Grid& g, Rng& rng) {
    const std::vector<NoteEvent> answer = {
        {0, 0, 2, Midi("A5")}, {0, 2, 2, Midi("G5")}, {0, 4, 3.5, Midi("E5")}, {0, 8, 1.5, Midi("D5")},
        {0, 10, 4, Midi("E5")},
        {1, 0, 1.5, Midi("G5")}, {1, 2, 1.5, Midi("A5")}, {1, 4, 3.5, Midi("C6")}, {1, 8, 2, Midi("A5")},
        {1, 10, 4, Midi("G5")},
    };
    SynthParams p;
    p.saw = 0.12;
    p.triangle = 0.8;
    p.noise = 0.05;
    p.cutoff = 2600.0;
    p.amp = {0.05, 0.2, 0.85, 0.12};
    p.vibratoCents = 14.0;
    p.vibratoHz = 5.0;
    p.vibratoDelay = 0.15;
    p.glideSemitones = -0.6;
    p.glideTime = 0.04;
    PlayNotes(t, g, answer, {1.0f, -0.2f, 0.35f}, [&](double hz, double gate, const NoteEvent&) { return Synth(hz, gate, p, rng); });
    t.ApplyEcho({g.Secs(3), 0.25, 0.2, 3000.0, true});
    t.ApplyReverb(HALL);
}

void Marimba(Track& t, const Grid& g, Rng& rng) {
    // An empty string is a rest. A row with fewer than 16 entries would be filled up with null
    // pointers, which the loop below dereferences.
    const char* bars[2][16] = {
        {"C5", "", "G4", "E5", "", "G4", "D5", "", "C5", "", "G4", "A4", "", "E5", "D5", ""},
        {"A4", "", "E5", "C5", "", "G4", "A4", "", "D5", "", "C5", "A4", "", "G4", "E5", ""},
    };
    FmParams p;
    p.ratio = 4.0;
    p.index = 2.0;
    p.indexDecay = 0.015;
    p.indexFloor = 0.0;
    p.ratio2 = 10.0;
    p.index2 = 0.6;
    p.index2Decay = 0.004;
    p.decay = 0.22;
    p.attack = 0.001;
    p.release = 0.1;
    for (int bar = 0; bar < 2; ++bar)
        for (int step = 0; step < 16; ++step) {
            const char* note = bars[bar][step];
            // This test must come before Midi, which reads the first character to find the pitch
            // class.
            if (!*note) continue;
            const float v = (step % 4 == 0 ? 1.0f : 0.75f) * Humanise(rng, 0.06f);
            t.Add(g.At(bar, step), Fm(Hz(Midi(note)), 0.5, p), {v, -0.35f, 0.2f});
        }
    t.ApplyReverb(HALL);
}

void Pad(Track& t, const Grid& g, Rng& rng) {
    const std::vector<int> chords[] = {
        {Midi("C4"), Midi("E4"), Midi("G4"), Midi("D5")},
        {Midi("A3"), Midi("E4"), Midi("G4"), Midi("C5")},
        {Midi("D4"), Midi("G4"), Midi("A4"), Midi("C5")},
        {Midi("G3"), Midi("D4"), Midi("A4"), Midi("E5")},
    };
    SynthParams p;
    p.unison = 5;
    p.detuneCents = 14.0;
    p.amp = {0.25, 0.5, 0.85, 0.3};
    p.cutoff = 1300.0;
    p.resonance = 0.6;
    p.filterEnv = 0.8;
    p.filterDecay = 0.6;
    // A full bar is 2.0 s at 96000 frames, so the gate is 1.67 s; with the 0.3 s release the chord
    // has faded at 1.97 s, just before the next bar's chord starts. A longer release in p.amp
    // needs a larger cut here.
    const double gate = g.Secs(16) - 0.33;
    for (int bar = 0; bar < 4; ++bar)
        PlayChord(t, g.At(bar, 0), chords[bar], gate, {0.7f, 0.0f, 0.4f}, 0.0f,
                  [&](double hz, double gateSeconds) { return SynthWide(hz, gateSeconds, p, 0.8, rng); });
    t.ApplyReverb(HALL);
}

void Stabs(Track& t, const Grid& g, Rng& rng) {
    const std::vector<int> chords[] = {
        {Midi("E4"), Midi("G4"), Midi("A4"), Midi("C5")},
        {Midi("D4"), Midi("G4"), Midi("A4"), Midi("C5")},
    };
    const char* bars[] = {"..x...x...x...x.", "..x...x..x.x..x."};
    SynthParams p;
    p.saw = 0.7;
    p.pulse = 0.5;
    p.cutoff = 1600.0;
    p.filterEnv = 1.6;
    p.filterDecay = 0.07;
    p.amp = {0.002, 0.15, 0.4, 0.06};
    for (int bar = 0; bar < 2; ++bar)
        ForEachHit(bars[bar], [&](int step, char) {
            PlayChord(t, g.At(bar, step), chords[bar], g.Secs(0.8), {0.6f * Humanise(rng, 0.05f), 0.2f, 0.25f},
                      0.3f, [&](double hz, double gate) { return Synth(hz, gate, p, rng); });
        });
    t.ApplyReverb(ROOM);
}

void ElectricPiano(Track& t, const Grid& g, Rng&) {
    const std::vector<int> chords[] = {
        {Midi("G3"), Midi("C4"), Midi("E4"), Midi("A4")},
        {Midi("A3"), Midi("D4"), Midi("G4"), Midi("C5")},
    };
    struct Hit {
        double step, length;
        float velocity;
    };
    const Hit comp[] = {{0, 5, 1.0f}, {6, 2, 0.7f}, {10, 5, 0.85f}};
    FmParams p;
    p.ratio = 1.0;
    p.index = 1.6;
    p.indexDecay = 0.3;
    p.indexFloor = 0.3;
    p.ratio2 = 14.0;
    p.index2 = 0.5;
    p.index2Decay = 0.012;
    p.decay = 1.1;
    p.release = 0.15;
    for (int bar = 0; bar < 2; ++bar)
        for (const Hit& h : comp)
            for (double side : {-1.0, 1.0}) {
                // Each chord is played twice, once 4 cents flat on one side and once 4 cents sharp
                // on the other, which widens it. Neither copy is given a random source, so this
                // sound does not vary with the seed.
                FmParams q = p;
                q.detuneCents = side * 4.0;
                PlayChord(t, g.At(bar, h.step), chords[bar], g.Secs(h.length), {0.5f * h.velocity, 0.5f * static_cast<float>(side), 0.25f},
                          0.1f, [&](double hz, double gate) { return Fm(hz, gate, q); });
            }
    t.ApplyReverb(ROOM);
}

void Guitar(Track& t, const Grid& g, Rng& rng) {
    const std::vector<int> chords[] = {
        {Midi("C3"), Midi("G3"), Midi("C4"), Midi("E4"), Midi("A4")},
        {Midi("G2"), Midi("D3"), Midi("G3"), Midi("A3"), Midi("D4")},
    };
    struct Strum {
        double step, length;
        bool down;
    };
    const Strum pattern[] = {{0, 2.5, true}, {3, 1, false}, {6, 1.5, true}, {8, 1, true},
                             {10, 1.5, false}, {11, 1, true}, {14, 1.5, false}};
    for (int bar = 0; bar < 2; ++bar)
        for (const Strum& s : pattern) {
            const std::vector<int>& chord = chords[bar];
            // Up strokes catch only the top strings, top first.
            const size_t first = s.down ? 0 : chord.size() - 3;
            for (size_t i = first; i < chord.size(); ++i) {
                // Order counts strings in the direction of the stroke, and each starts 11 ms after
                // the one before: a down stroke over five strings spreads over 44 ms. On an up
                // stroke in the first bar, A4, E4 and C4 get orders 0, 1 and 2.
                const size_t order = s.down ? i - first : chord.size() - 1 - i;
                const int64_t at = g.At(bar, s.step) + Frames(0.011 * order);
                t.Add(at, Pluck(Hz(chord[i]), g.Secs(s.length), s.down ? 0.45 : 0.6, 1.4, rng),
                      {(s.down ? 0.55f : 0.4f) * Humanise(rng, 0.06f), 0.35f, 0.2f});
            }
        }
    t.ApplyReverb(ROOM);
}

void OohChoir(Track& t, const Grid& g, Rng& rng) {
    const std::vector<double> chords[] = {
        {Hz(Midi("C4")), Hz(Midi("G4")), Hz(Midi("E5"))},
        {Hz(Midi("A3")), Hz(Midi("E4")), Hz(Midi("C5"))},
    };
    SingParams p;
    p.voice = Register::Alto;
    p.vowels = {{0.0, Vowel::U}, {0.9, Vowel::O}};
    p.amp = {0.35, 0.5, 0.9, 0.25};
    p.vibratoHz = 4.8;
    p.vibratoCents = 16.0;
    p.breath = 0.08;
    p.brightness = 0.6;
    // One chord per bar; as in Pad, the gate of 1.72 s plus the 0.25 s release ends at 1.97 s,
    // inside the two-second bar.
    for (int bar = 0; bar < 2; ++bar)
        t.Add(g.At(bar, 0), Choir(chords[bar], g.Secs(16) - 0.28, p, 3, rng), {1.0f, 0.0f, 0.45f});
    t.ApplyReverb(HALL);
}

void Beatbox(Track& t, const Grid& g, Rng& rng) {
    const char* bars[] = {"B.t.K.t.B.tBK.t.", "B.t.K.t.B.B.K.T."};
    for (int bar = 0; bar < 2; ++bar)
        ForEachHit(bars[bar], [&](int step, char c) {
            const float v = Humanise(rng, 0.06f);
            // The letters are this pattern's own: 'T' has no case and reaches default, the long
            // 0.22 s hat, as would a mistyped letter. v is only the random factor, so each branch
            // sets its own base level.
            switch (c) {
                case 'B': t.Add(g.At(bar, step), MouthKick(rng), {1.0f * v, 0.0f, 0.08f}); break;
                case 'K': t.Add(g.At(bar, step), MouthSnare(rng), {0.8f * v, 0.0f, 0.12f}); break;
                case 't': t.Add(g.At(bar, step), MouthHat(0.06, rng), {0.35f * v, 0.1f, 0.08f}); break;
                default: t.Add(g.At(bar, step), MouthHat(0.22, rng), {0.35f * v, 0.1f, 0.08f}); break;
            }
        });
    t.ApplyReverb(ROOM);
}

void Singer(Track& t, const Grid& g, Rng& rng) {
    const std::vector<NoteEvent> melody = {
        {0, 0, 1.5, Midi("E5")}, {0, 2, 1.5, Midi("G5")}, {0, 4, 3, Midi("A5")}, {0, 8, 1.5, Midi("G5")},
        {0, 10, 3.5, Midi("E5")},
        {1, 0, 1.5, Midi("D5")}, {1, 2, 1.5, Midi("E5")}, {1, 4, 3, Midi("G5")}, {1, 8, 1.5, Midi("E5")},
        {1, 10, 3.5, Midi("C5")},
    };
    SingParams p;
    p.voice = Register::Soprano;
    p.amp = {0.03, 0.3, 0.85, 0.15};
    p.vibratoHz = 5.5;
    p.vibratoCents = 25.0;
    p.vibratoDelay = 0.2;
    p.scoopSemitones = -1.0;
    p.breath = 0.06;
    PlayNotes(t, g, melody, {1.0f, 0.1f, 0.35f}, [&](double hz, double gate, const NoteEvent& n) {
        // A copy per note, since the vowels differ. Length is tested first: the 3.5-step notes get
        // A. The 3-step note on step 4 is not longer than 3, so its place decides and gives O,
        // while one on step 2 gets E.
        SingParams q = p;
        // "la", "oh", "ee" by where the note falls, so the line sings words.
        const Vowel v = n.length > 3 ? Vowel::A : static_cast<int>(n.step) % 4 == 0 ? Vowel::O : Vowel::E;
        // Each note opens on E and moves to its own vowel 70 ms in; for a note whose vowel is E
        // nothing changes.
        q.vowels = {{0.0, Vowel::E}, {0.07, v}};
        return Sing(hz, gate, q, rng);
    });
    t.ApplyEcho({g.Secs(3), 0.25, 0.18, 3000.0, true});
    t.ApplyReverb(HALL);
}

void VocalChops(Track& t, const Grid& g, Rng& rng) {
    struct Chop {
        int bar;
        double step, length;
        int midi;
        Vowel vowel;
    };
    const Chop chops[] = {
        {0, 0, 1, Midi("E5"), Vowel::A}, {0, 2, 0.8, Midi("G5"), Vowel::I}, {0, 3, 1, Midi("A5"), Vowel::O},
        {0, 6, 1, Midi("G5"), Vowel::A}, {0, 8, 1, Midi("E5"), Vowel::O},   {0, 11, 0.8, Midi("D5"), Vowel::I},
        {0, 12, 2, Midi("E5"), Vowel::A},
        {1, 0, 1, Midi("A5"), Vowel::O}, {1, 2, 0.8, Midi("G5"), Vowel::A}, {1, 3, 1, Midi("E5"), Vowel::I},
        {1, 6, 1, Midi("D5"), Vowel::A}, {1, 8, 2, Midi("C5"), Vowel::O},
    };
    SingParams p;
    p.voice = Register::Soprano;
    p.amp = {0.006, 0.1, 0.75, 0.04};
    p.vibratoCents = 0.0;
    p.wanderCents = 2.0;
    p.formantShift = 1.06;
    p.breath = 0.04;
    // Each chop has its own vowel, which NoteEvent cannot carry, so the chops are placed here
    // directly and not through PlayNotes. Four fifths of the written length is sung, so a one-step
    // chop lasts 0.1 s.
    for (const Chop& c : chops) {
        SingParams q = p;
        q.vowels = {{0.0, c.vowel}};
        t.Add(g.At(c.bar, c.step), Sing(Hz(c.midi), g.Secs(c.length) * 0.8, q, rng), {0.9f, -0.1f, 0.25f});
    }
    t.Add(g.At(1, 12), Shout(Hz(Midi("A4")), {{0.0, Vowel::E}, {0.12, Vowel::I}}, 0.32, Register::Tenor, rng),
          {0.8f, 0.0f, 0.3f});
    t.ApplyReverb(HALL);
}

void Bleeps(Track& t, const Grid& g, Rng& rng) {
    const int notes[] = {Midi("C6"), Midi("D6"), Midi("E6"), Midi("G6"), Midi("A6"), Midi("C7")};
    SynthParams p;
    p.saw = 0.0;
    p.pulse = 1.0;
    p.cutoff = 4500.0;
    p.amp = {0.001, 0.04, 0.35, 0.02};
    // The second bar answers the first with a few notes changed.
    int pattern[16];
    // Each step holds an index into notes, or -1 for a rest, so the argument of Below must match
    // the six entries of notes. Below is drawn only when Chance succeeds, so the number of draws
    // varies with the outcome.
    for (int& n : pattern) n = rng.Chance(0.55) ? rng.Below(6) : -1;
    for (int bar = 0; bar < 2; ++bar) {
        // Up to four steps are redrawn in place: the same step may come up twice, or get its old
        // value back. The other steps repeat from the first bar.
        if (bar == 1)
            for (int k = 0; k < 4; ++k) pattern[rng.Below(16)] = rng.Chance(0.7) ? rng.Below(6) : -1;
        for (int step = 0; step < 16; ++step) {
            if (pattern[step] < 0) continue;
            SynthParams q = p;
            q.glideSemitones = rng.Chance(0.25) ? 7.0 : 0.0;
            q.glideTime = 0.01;
            t.Add(g.At(bar, step), Synth(Hz(notes[pattern[step]]), g.Secs(0.45), q, rng),
                  {0.5f, step % 2 ? 0.5f : -0.5f, 0.15f});
        }
    }
    t.ApplyEcho({g.Secs(3), 0.3, 0.3, 5000.0, true});
    t.ApplyReverb(ROOM);
}

void CrashRiser(Track& t, const Grid& g, Rng& rng) {
    // Bar one lands on a crash with a low boom; bar two sweeps up into the next.
    t.Add(g.At(0, 0), HiHat(0.55, 0.75, rng), {0.6f, 0.15f, 0.5f});
    KickParams boom;
    boom.startHz = 90.0;
    boom.endHz = 36.0;
    boom.decay = 0.35;
    boom.click = 0.0;
    t.Add(g.At(0, 0), Kick(boom, rng), {0.6f, 0.0f, 0.3f});
    // Half a bar, 48000 frames of a 96000-frame beat. Placed at step 8 of the second bar, the
    // sweep ends exactly with that bar, where the loop returns to the crash.
    const int len = static_cast<int>(g.At(0, 8));
    Stereo sweep(static_cast<size_t>(len));
    Svf left, right;
    for (int i = 0; i < len; ++i) {
        const double x = static_cast<double>(i) / len;
        // Squaring x holds the pitch back and then speeds it up: 300 Hz at the start, about 671 Hz
        // halfway and close to 7500 Hz at the end.
        const double hz = 300.0 * std::pow(25.0, x * x);
        left.Set(hz, 3.0);
        right.Set(hz * 1.1, 3.0);
        const double env = std::pow(x, 2.2);
        sweep.left[i] = static_cast<float>(left.Band(rng.Bipolar()) * env);
        sweep.right[i] = static_cast<float>(right.Band(rng.Bipolar()) * env);
    }
    // The envelope is near its peak on the last frame, so without the 240-frame (5 ms) fade-out
    // the sweep would stop with a click.
    FadeEdges(sweep.left, 24, 240);
    FadeEdges(sweep.right, 24, 240);
    t.Add(g.At(1, 8), sweep, {0.9f, 0.0f, 0.35f});
    t.ApplyReverb(HALL);
}

void Zaps(Track& t, const Grid& g, Rng& rng) {
    const char* bars[] = {"...x..x....x..x.", "..x....x..x..x.x"};
    const int targets[] = {Midi("G3"), Midi("C4"), Midi("E3"), Midi("A3")};
    SynthParams p;
    p.saw = 0.3;
    p.pulse = 0.8;
    p.pulseWidth = 0.2;
    p.glideSemitones = 38.0;
    p.glideTime = 0.035;
    p.cutoff = 6000.0;
    p.amp = {0.001, 0.06, 0.3, 0.05};
    // Counted across both bars, so the targets keep cycling: the first bar's four hits use all
    // four, and the fifth hit starts again at G3.
    int k = 0;
    for (int bar = 0; bar < 2; ++bar)
        ForEachHit(bars[bar], [&](int step, char) {
            // Alternating pan by the hit's own index, counted in a statement of its own.
            const int hit = k++;
            t.Add(g.At(bar, step), Synth(Hz(targets[hit % 4]), 0.1, p, rng), {0.5f, hit % 2 ? -0.4f : 0.4f, 0.2f});
        });
    t.ApplyEcho({g.Secs(2), 0.3, 0.3, 4000.0, true});
    t.ApplyReverb(ROOM);
}

void Chimes(Track& t, const Grid& g, Rng& rng) {
    const int notes[] = {Midi("C6"), Midi("D6"), Midi("E6"), Midi("G6"), Midi("A6"), Midi("C7")};
    FmParams p;
    p.ratio = 3.5;
    p.index = 2.2;
    p.indexDecay = 0.25;
    p.indexFloor = 0.2;
    p.decay = 0.6;
    p.release = 0.3;
    for (int bar = 0; bar < 2; ++bar) {
        // The steps are drawn afresh for each bar. With Below(3) giving 0 to 2, a bar starts on
        // step 0 to 2 and moves on by 2 to 4, so chimes do not fall on neighbouring steps and a
        // bar holds at most eight.
        int step = rng.Below(3);
        while (step < 15) {
            t.Add(g.At(bar, step), Fm(Hz(notes[rng.Below(6)]), 1.2, p),
                  {0.45f * Humanise(rng, 0.2f), rng.Bipolar() * 0.7f, 0.6f});
            step += 2 + rng.Below(3);
        }
    }
    t.ApplyReverb(HALL);
}

}  // namespace

// The first number in each row equals the bars its function writes: four for Bass, PluckLead and
// Pad, two for the others. Change one and the other must follow, or the phrase and its notes no
// longer have the same length.
std::vector<SoundDesign> NormalDesigns() {
    return {
        {Kind::Black, "Kick", 2, 0, 1.0, Kicks},
        {Kind::Brown, "Clap", 2, 0, -1.0, Claps},
        {Kind::Gray, "Hi-hats", 2, 0, -4.0, Hats},
        {Kind::Tan, "Congas", 2, 0, -3.0, Congas},
        {Kind::Blue, "Bass", 4, 0, 0.0, Bass},
        {Kind::Purple, "Pluck lead", 4, 0, -1.0, PluckLead},
        {Kind::Skyblue, "Flute", 2, 8, -2.0, Flute},
        {Kind::Tree, "Marimba", 2, 0, -2.0, Marimba},
        {Kind::Green, "Pad", 4, 0, -3.0, Pad},
        {Kind::Lime, "Stabs", 2, 0, -3.0, Stabs},
        {Kind::Gold, "Electric piano", 2, 0, -2.0, ElectricPiano},
        {Kind::Yellow, "Guitar", 2, 0, -2.0, Guitar},
        {Kind::Pink, "Ooh choir", 2, 0, -2.0, OohChoir},
        {Kind::Red, "Beatbox", 2, 0, -1.0, Beatbox},
        {Kind::Orange, "Singer", 2, 4, -1.0, Singer},
        {Kind::Sun, "Vocal chops", 2, 2, -2.0, VocalChops},
        {Kind::Computer, "Bleeps", 2, 0, -5.0, Bleeps},
        {Kind::Silver, "Crash and riser", 2, 0, -4.0, CrashRiser},
        {Kind::Tikko, "Zaps", 2, 0, -5.0, Zaps},
        {Kind::White, "Chimes", 2, 0, -5.0, Chimes},
    };
}

}  // namespace ContentGen
