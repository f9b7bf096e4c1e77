// Vesko: an 8-bit adventure at 120 BPM, made only of what an old console
// could play: pulse waves, a stepped triangle, shift-register noise and
// crunchy sampled voices. Pitched notes are from E minor pentatonic
// (E G A B D), so every combination fits.
#include "ChipVoices.h"
#include "DesignKit.h"
#include "DrumVoices.h"
#include "FormantVoices.h"
#include "SoundDesign.h"

namespace ContentGen {

namespace {

const ReverbSettings SMALL{0.7, 0.4, 0.6, 0.8, 0.005};
const ReverbSettings ARCADE{0.82, 0.35, 0.9, 1.0, 0.012};

// Fields not set here keep ChipParams' defaults, and callers change further ones on the returned
// copy.
ChipParams Lead(ChipWave wave, double decay, double sustain) {
    ChipParams p;
    p.wave = wave;
    p.decay = decay;
    p.sustain = sustain;
    return p;
}

void Kicks(Track& t, const Grid& g, Rng&) {
    // One character per sixteenth: the first bar hits on steps 0, 6 and 8, and the second adds 10
    // and 15, which lead back into the loop's start.
    const char* bars[] = {"X.....x.X.......", "X.....x.X.x....x"};
    for (int bar = 0; bar < 2; ++bar)
        ForEachHit(bars[bar], [&](int step, char c) {
            // Velocity only chooses between two gains here, so soft kicks stay close to full ones:
            // 0.85 against 1.0.
            t.Add(g.At(bar, step), ChipKick(190.0, 42.0, 0.2), {Velocity(c) < 1.0f ? 0.85f : 1.0f, 0.0f, 0.03f});
            t.Add(g.At(bar, step), ChipNoiseHit(12000.0, 4000.0, 0.006, false, 0.02), {0.25f, 0.0f, 0.0f});
        });
    t.ApplyReverb(SMALL);
}

void Snares(Track& t, const Grid& g, Rng&) {
    const char* bars[] = {"....X.......X...", "....X.......Xoox"};
    // The noise carries the snare and this short square tone gives it a body. Sliding 70 semitones
    // per second for 0.05 s lowers it 3.5 semitones, from 210 to about 172 Hz.
    ChipParams tone = Lead(ChipWave::Pulse50, 0.03, 0.0);
    tone.slideSemitonesPerSecond = -70.0;
    for (int bar = 0; bar < 2; ++bar)
        ForEachHit(bars[bar], [&](int step, char c) {
            const float v = Velocity(c);
            t.Add(g.At(bar, step), ChipNoiseHit(9000.0, 3500.0, 0.07, false, 0.22), {0.8f * v, 0.0f, 0.15f});
            t.Add(g.At(bar, step), Chip(210.0, 0.05, tone), {0.45f * v, 0.0f, 0.1f});
        });
    t.ApplyReverb(SMALL);
}

void Hats(Track& t, const Grid& g, Rng&) {
    const char* bars[] = {"xoxoxoxoxoxoxoxo", "xoxoxoxoxoxoxoOo"};
    for (int bar = 0; bar < 2; ++bar)
        ForEachHit(bars[bar], [&](int step, char c) {
            // Only a capital O is open, at step 14 of the second bar. It lasts 0.24 s against 0.06
            // s for the others and shares the gain of x; o is the quiet stroke.
            const bool open = c == 'O';
            t.Add(g.At(bar, step), ChipNoiseHit(44000.0, 44000.0, open ? 0.08 : 0.014, true, open ? 0.24 : 0.06),
                  {c == 'o' ? 0.3f : 0.55f, 0.3f, 0.08f});
        });
    t.ApplyReverb(SMALL);
}

void Toms(Track& t, const Grid& g, Rng&) {
    // h, m, l: three heads; the second bar rolls down them into the next.
    const char* bars[] = {"..mm..hh..mm..hl", "..mm..hh..hhmmll"};
    for (int bar = 0; bar < 2; ++bar)
        ForEachHit(bars[bar], [&](int step, char c) {
            const double hz = c == 'h' ? Hz(Midi("E3")) : c == 'm' ? Hz(Midi("B2")) : Hz(Midi("E2"));
            ChipParams p = Lead(ChipWave::Triangle, 0.08, 0.0);
            // Each head starts at 1.5 times its note, a fifth above, and falls 45 * 0.12 = 5.4
            // semitones. The E2 head goes from about 124 to 91 Hz.
            p.slideSemitonesPerSecond = -45.0;
            // Odd steps are softer, so a doubled letter such as mm plays strong then weak.
            t.Add(g.At(bar, step), Chip(hz * 1.5, 0.12, p), {step % 2 ? 0.7f : 0.9f, c == 'h' ? 0.3f : -0.2f, 0.1f});
        });
    t.ApplyReverb(SMALL);
}

void TriangleBass(Track& t, const Grid& g, Rng&) {
    const int roots[] = {Midi("E2"), Midi("G2"), Midi("A2"), Midi("D2")};
    // Semitones above the bar's root, one for each eighth note. The seventh is a fifth: over E2 it
    // gives B2, and over the other roots it also stays inside the scale.
    const int offsets[] = {0, 12, 0, 12, 0, 12, 7, 12};
    ChipParams p = Lead(ChipWave::Triangle, 1.0, 1.0);
    p.release = 0.02;
    std::vector<NoteEvent> notes;
    for (int bar = 0; bar < 4; ++bar)
        for (int k = 0; k < 8; ++k) notes.push_back({bar, 2.0 * k, 1.6, roots[bar] + offsets[k]});
    PlayNotes(t, g, notes, {1.0f, 0.0f, 0.0f}, [&](double hz, double gate, const NoteEvent&) { return Chip(hz, gate, p); });
}

void HeroLead(Track& t, const Grid& g, Rng&) {
    // Each entry is bar, step, length in steps and note. Notes follow one another without rests
    // until the last, which stops at step 14.5 and leaves a breath before the loop.
    const std::vector<NoteEvent> theme = {
        {0, 0, 3, Midi("E5")}, {0, 3, 3, Midi("G5")}, {0, 6, 2, Midi("A5")}, {0, 8, 4, Midi("B5")},
        {0, 12, 2, Midi("A5")}, {0, 14, 1.5, Midi("G5")},
        {1, 0, 3, Midi("A5")}, {1, 3, 3, Midi("B5")}, {1, 6, 2, Midi("D6")}, {1, 8, 6, Midi("B5")},
        {1, 14, 1.5, Midi("A5")},
        {2, 0, 3, Midi("G5")}, {2, 3, 3, Midi("E5")}, {2, 6, 2, Midi("D5")}, {2, 8, 4, Midi("E5")},
        {2, 12, 2, Midi("G5")}, {2, 14, 1.5, Midi("A5")},
        {3, 0, 3, Midi("B5")}, {3, 3, 3, Midi("A5")}, {3, 6, 2, Midi("G5")}, {3, 8, 6.5, Midi("E5")},
    };
    ChipParams p = Lead(ChipWave::Pulse12, 0.4, 0.7);
    p.vibratoCents = 22.0;
    p.vibratoHz = 6.0;
    // At 120 BPM a two-step note lasts 0.25 s, and 0.22 s once the 0.03 s below is taken off. The
    // vibrato therefore waits out the short notes and colours the long ones.
    p.vibratoDelay = 0.22;
    // Shortening each note by 0.03 s parts it from the next, as the theme leaves no gaps of its
    // own.
    PlayNotes(t, g, theme, {0.9f, 0.0f, 0.12f},
              [&](double hz, double gate, const NoteEvent&) { return Chip(hz, gate - 0.03, p); });
    t.ApplyReverb(ARCADE);
}

void EchoSquare(Track& t, const Grid& g, Rng&) {
    // Both bars end at step 8. The design's delay of 8 steps then moves each phrase into the
    // second half of its bar, where it answers what came before.
    const std::vector<NoteEvent> answer = {
        {0, 0, 1, Midi("B5")}, {0, 1, 1, Midi("D6")}, {0, 2, 2, Midi("E6")}, {0, 4, 1, Midi("D6")},
        {0, 6, 2, Midi("B5")},
        {1, 0, 1, Midi("A5")}, {1, 1, 1, Midi("B5")}, {1, 2, 2, Midi("D6")}, {1, 4, 1, Midi("E6")},
        {1, 6, 2, Midi("G6")},
    };
    ChipParams p = Lead(ChipWave::Pulse25, 0.15, 0.5);
    PlayNotes(t, g, answer, {0.8f, -0.2f, 0.1f},
              [&](double hz, double gate, const NoteEvent&) { return Chip(hz, gate * 0.85, p); });
    // Repeats come three sixteenths apart, so they fall between the main beats. The echo also runs
    // over the sends, so the repeats reach the reverb that follows.
    t.ApplyEcho({g.Secs(3), 0.45, 0.5, 6000.0, true});
    t.ApplyReverb(ARCADE);
}

void Arpeggio(Track& t, const Grid& g, Rng&) {
    const int bars[2][8] = {
        {Midi("E4"), Midi("G4"), Midi("B4"), Midi("E5"), Midi("D5"), Midi("B4"), Midi("G4"), Midi("B4")},
        {Midi("D4"), Midi("G4"), Midi("A4"), Midi("D5"), Midi("B4"), Midi("A4"), Midi("G4"), Midi("A4")},
    };
    ChipParams p = Lead(ChipWave::Pulse50, 0.08, 0.3);
    // Eight notes cover a sixteen-step bar, so step % 8 plays each row twice: step 9 takes entry 1
    // again. Every fourth step is accented.
    for (int bar = 0; bar < 2; ++bar)
        for (int step = 0; step < 16; ++step)
            t.Add(g.At(bar, step), Chip(Hz(bars[bar][step % 8]), g.Secs(0.7), p),
                  {step % 4 == 0 ? 0.7f : 0.5f, 0.35f, 0.1f});
    t.ApplyEcho({g.Secs(3), 0.3, 0.25, 5000.0, true});
    t.ApplyReverb(ARCADE);
}

void PwmPad(Track& t, const Grid& g, Rng&) {
    // One chord for each bar, moving by small steps: the first two share G4 and B4, so only the
    // outer notes change.
    const std::vector<int> chords[] = {
        {Midi("E4"), Midi("G4"), Midi("B4"), Midi("D5")},
        {Midi("D4"), Midi("G4"), Midi("B4"), Midi("E5")},
        {Midi("E4"), Midi("A4"), Midi("D5"), Midi("G5")},
        {Midi("D4"), Midi("A4"), Midi("B4"), Midi("D5")},
    };
    ChipParams p = Lead(ChipWave::Pulse50, 1.2, 0.6);
    p.attack = 0.08;
    p.release = 0.12;
    p.pwmDepth = 0.3;
    p.pwmHz = 0.9;
    // The gate ends 0.2 s before the bar does. With the release of 0.12 s that leaves 0.08 s
    // clear, so one chord does not smear into the next.
    for (int bar = 0; bar < 4; ++bar)
        PlayChord(t, g.At(bar, 0), chords[bar], g.Secs(16) - 0.2, {0.6f, 0.0f, 0.25f}, 0.5f,
                  [&](double hz, double gate) { return Chip(hz, gate, p); });
    t.ApplyReverb(ARCADE);
}

void ChordStabs(Track& t, const Grid& g, Rng&) {
    // One channel plays the whole chord by cycling its notes every video frame.
    const int roots[] = {Midi("E5"), Midi("D5")};
    // Semitones above the bar's root: E5 with 0, 3, 7 gives E G B, and D5 with 0, 5, 7 gives D G
    // A. A new root needs a shape that keeps to the scale.
    const std::vector<int> shapes[] = {{0, 3, 7}, {0, 5, 7}};
    // Hits on steps 0, 3, 6, 10 and 12, the son clave, used for both bars.
    const char* rhythm = "X..x..x...x.x...";
    for (int bar = 0; bar < 2; ++bar) {
        ChipParams p = Lead(ChipWave::Pulse25, 0.12, 0.4);
        p.arpeggio = shapes[bar];
        ForEachHit(rhythm, [&](int step, char c) {
            t.Add(g.At(bar, step), Chip(Hz(roots[bar]), g.Secs(1.5), p), {Velocity(c) < 1.0f ? 0.75f : 0.9f, -0.3f, 0.15f});
        });
    }
    t.ApplyReverb(ARCADE);
}

void SquareOrgan(Track& t, const Grid& g, Rng&) {
    const std::vector<int> chords[] = {
        {Midi("B3"), Midi("E4"), Midi("G4")},
        {Midi("A3"), Midi("D4"), Midi("G4")},
    };
    ChipParams p = Lead(ChipWave::Pulse50, 0.1, 0.5);
    // Steps 2, 6, 10 and 14 are the offbeats, halfway between the quarter notes, so the organ
    // leaves the main beats to the drums.
    for (int bar = 0; bar < 2; ++bar)
        for (int step = 2; step < 16; step += 4)
            PlayChord(t, g.At(bar, step), chords[bar], g.Secs(0.8), {0.5f, 0.25f, 0.15f}, 0.3f,
                      [&](double hz, double gate) { return Chip(hz, gate, p); });
    t.ApplyReverb(ARCADE);
}

void HarpRuns(Track& t, const Grid& g, Rng&) {
    const int scale[] = {Midi("E4"), Midi("G4"), Midi("A4"), Midi("B4"), Midi("D5"), Midi("E5"),
                         Midi("G5"), Midi("A5"), Midi("B5"), Midi("D6"), Midi("E6")};
    ChipParams p = Lead(ChipWave::Pulse25, 0.15, 0.0);
    p.release = 0.03;
    // The run climbs in thirty-seconds from step 0 to 5 of the first bar and comes down from step
    // 8 to 13 of the second. The limit 11 and the index 10 - k must match the length of scale. The
    // pans are mirrored, so a note that rose on the left comes down on the right.
    for (int k = 0; k < 11; ++k) {
        t.Add(g.At(0, 0.5 * k), Chip(Hz(scale[k]), g.Secs(1.5), p), {0.6f, k % 2 ? 0.4f : -0.4f, 0.2f});
        t.Add(g.At(1, 8 + 0.5 * k), Chip(Hz(scale[10 - k]), g.Secs(1.5), p), {0.6f, k % 2 ? -0.4f : 0.4f, 0.2f});
    }
    t.ApplyEcho({g.Secs(3), 0.35, 0.3, 6000.0, true});
    t.ApplyReverb(ARCADE);
}

// A stereo sound crushed to a console's sample channel on both sides.
Stereo Crushed(Stereo s, double holdHz, int bits) {
    Crush(s.left, holdHz, bits);
    Crush(s.right, holdHz, bits);
    return s;
}

void ChipChoir(Track& t, const Grid& g, Rng& rng) {
    // The top voice holds G5 while the two lower ones move down a tone.
    const std::vector<double> chords[] = {
        {Hz(Midi("E4")), Hz(Midi("B4")), Hz(Midi("G5"))},
        {Hz(Midi("D4")), Hz(Midi("A4")), Hz(Midi("G5"))},
    };
    SingParams p;
    p.voice = Register::Alto;
    p.vowels = {{0.0, Vowel::A}};
    p.amp = {0.15, 0.5, 0.85, 0.2};
    p.vibratoCents = 12.0;
    // The voices are crushed before they reach the track, so the room added afterwards keeps its
    // full resolution. Each chord stops 0.24 s short of the bar to leave space for the change.
    for (int bar = 0; bar < 2; ++bar)
        t.Add(g.At(bar, 0), Crushed(Choir(chords[bar], g.Secs(16) - 0.24, p, 2, rng), 11025.0, 6),
              {1.0f, 0.0f, 0.2f});
    t.ApplyReverb(ARCADE);
}

void ChipBeatbox(Track& t, const Grid& g, Rng& rng) {
    const char* bars[] = {"B..tK..tB.BtK..t", "B..tK..tB..tK.TT"};
    for (int bar = 0; bar < 2; ++bar)
        ForEachHit(bars[bar], [&](int step, char c) {
            // B is the kick and K the snare; whatever else stands in the string becomes a hat,
            // longer for T than for t. Snares fall on steps 4 and 12, as in Snares.
            Mono hit = c == 'B' ? MouthKick(rng) : c == 'K' ? MouthSnare(rng) : MouthHat(c == 'T' ? 0.1 : 0.05, rng);
            Crush(hit, 8000.0, 5);
            t.Add(g.At(bar, step), hit, {c == 'B' ? 1.0f : c == 'K' ? 0.8f : 0.35f, 0.0f, 0.08f});
        });
    t.ApplyReverb(SMALL);
}

void RobotVoice(Track& t, const Grid& g, Rng& rng) {
    // The phrases end at steps 10 and 11. The design starts each clip 4 steps late, so they finish
    // at 14 and 15, still inside the bar.
    const std::vector<NoteEvent> line = {
        {0, 0, 3, Midi("E4")}, {0, 3, 3, Midi("G4")}, {0, 6, 4, Midi("B4")},
        {1, 0, 3, Midi("A4")}, {1, 3, 3, Midi("G4")}, {1, 6, 5, Midi("E4")},
    };
    SingParams p;
    p.voice = Register::Tenor;
    p.vowels = {{0.0, Vowel::U}, {0.09, Vowel::O}, {0.25, Vowel::A}};
    p.amp = {0.01, 0.2, 0.9, 0.08};
    // With vibrato, wander and breath all at zero the pitch holds still, which makes the singer
    // sound like a machine.
    p.vibratoCents = 0.0;
    p.wanderCents = 0.0;
    p.breath = 0.0;
    PlayNotes(t, g, line, {1.0f, 0.15f, 0.2f}, [&](double hz, double gate, const NoteEvent&) {
        Mono m = Sing(hz, gate * 0.9, p, rng);
        Crush(m, 12000.0, 6);
        return m;
    });
    t.ApplyEcho({g.Secs(3), 0.3, 0.25, 5000.0, true});
    t.ApplyReverb(ARCADE);
}

void Shouts(Track& t, const Grid& g, Rng& rng) {
    // Vowel times are in seconds from the start of the shout and must fall within its 0.34 s. All
    // calls share rng, so changing their order changes the voices.
    auto shout = [&](int bar, double step, std::vector<VowelPoint> word, int midi) {
        Mono m = Shout(Hz(midi), word, 0.34, Register::Tenor, rng);
        Crush(m, 10000.0, 6);
        t.Add(g.At(bar, step), m, {1.0f, 0.0f, 0.25f});
    };
    shout(0, 12, {{0.0, Vowel::E}, {0.14, Vowel::I}}, Midi("A3"));                          // hey!
    shout(1, 4, {{0.0, Vowel::O}, {0.15, Vowel::U}}, Midi("G3"));                           // go!
    shout(1, 12, {{0.0, Vowel::I}, {0.06, Vowel::E}, {0.16, Vowel::A}}, Midi("B3"));        // yeah!
    t.ApplyReverb(ARCADE);
}

void Coins(Track& t, const Grid& g, Rng&) {
    ChipParams p = Lead(ChipWave::Pulse25, 0.25, 0.0);
    // Two notes, B5 and then E6, a fourth higher. The second is placed Frames(0.06) = 2880 frames
    // later, just as the first one's gate ends.
    auto coin = [&](int bar, double step) {
        t.Add(g.At(bar, step), Chip(Hz(Midi("B5")), 0.06, Lead(ChipWave::Pulse25, 1.0, 1.0)), {0.6f, 0.4f, 0.1f});
        t.Add(g.At(bar, step) + Frames(0.06), Chip(Hz(Midi("E6")), 0.35, p), {0.6f, 0.4f, 0.1f});
    };
    coin(0, 4);
    coin(0, 12);
    const int rise[] = {Midi("E5"), Midi("G5"), Midi("B5"), Midi("E6"), Midi("G6"), Midi("B6")};
    // Six notes in thirty-seconds from step 8 to 10.5, over before the closing coin at step 14.
    for (int k = 0; k < 6; ++k)
        t.Add(g.At(1, 8 + 0.5 * k), Chip(Hz(rise[k]), g.Secs(0.45), Lead(ChipWave::Pulse25, 0.2, 0.3)),
              {0.55f, 0.4f, 0.1f});
    coin(1, 14);
    t.ApplyReverb(SMALL);
}

void Lasers(Track& t, const Grid& g, Rng&) {
    const char* bars[] = {"x...x...x.x.....", "x..x..x.x...x..."};
    ChipParams p = Lead(ChipWave::Pulse12, 0.08, 0.2);
    // Over the 0.12 s gate this falls 28.8 semitones, from E7 at about 2637 Hz to roughly 500 Hz.
    p.slideSemitonesPerSecond = -240.0;
    // Counts hits across both bars, so the sides alternate whatever the spacing. The step could
    // not do this: the first bar's hits at 0, 4, 8 and 10 are all even.
    int k = 0;
    for (int bar = 0; bar < 2; ++bar)
        ForEachHit(bars[bar], [&](int step, char) {
            t.Add(g.At(bar, step), Chip(Hz(Midi("E7")), 0.12, p), {0.6f, (k++ % 2) ? 0.5f : -0.5f, 0.1f});
        });
    t.ApplyEcho({g.Secs(2), 0.3, 0.3, 6000.0, true});
    t.ApplyReverb(SMALL);
}

void Jumps(Track& t, const Grid& g, Rng&) {
    ChipParams jump = Lead(ChipWave::Pulse25, 0.2, 0.4);
    // In 0.18 s this climbs 11.9 semitones, so a jump from E5 ends almost an octave up. The
    // shorter jumps of 0.15 s rise about 10.
    jump.slideSemitonesPerSecond = 66.0;
    t.Add(g.At(0, 4), Chip(Hz(Midi("E5")), 0.18, jump), {0.7f, -0.3f, 0.1f});
    t.Add(g.At(0, 12), Chip(Hz(Midi("E5")), 0.18, jump), {0.7f, -0.3f, 0.1f});
    const int starts[] = {Midi("E5"), Midi("G5"), Midi("B5")};
    for (int k = 0; k < 3; ++k) t.Add(g.At(1, 2 + 2 * k), Chip(Hz(starts[k]), 0.15, jump), {0.6f, -0.3f, 0.1f});
    ChipParams boing = Lead(ChipWave::Pulse50, 0.25, 0.3);
    // A wide wobble from the first moment: 12 Hz over 0.35 s gives about four swings.
    boing.vibratoCents = 120.0;
    boing.vibratoHz = 12.0;
    boing.vibratoDelay = 0.0;
    t.Add(g.At(1, 12), Chip(Hz(Midi("E4")), 0.35, boing), {0.7f, -0.3f, 0.1f});
    t.ApplyReverb(SMALL);
}

void Boom(Track& t, const Grid& g, Rng&) {
    t.Add(g.At(0, 0), ChipNoiseHit(4000.0, 250.0, 0.35, false, 1.6), {0.9f, 0.0f, 0.3f});
    t.Add(g.At(0, 0), ChipKick(120.0, 30.0, 0.5), {0.8f, 0.0f, 0.2f});
    // The second bar winds up into the next boom.
    const int len = static_cast<int>(g.At(0, 8));
    Mono rise(static_cast<size_t>(len));
    // A decay of 100 s against a length of about one second leaves the noise almost level, so the
    // ramp below alone shapes the loudness.
    Mono noise = ChipNoiseHit(600.0, 22000.0, 100.0, false, Seconds(len));
    for (int i = 0; i < len && i < static_cast<int>(noise.size()); ++i) {
        const double x = static_cast<double>(i) / len;
        // The square is rounded to sixteen levels, like a console's volume register. Halfway
        // through, 0.25 * 15 = 3.75 becomes 4, a gain of about 0.27.
        rise[i] = noise[i] * static_cast<float>(std::round(x * x * 15.0) / 15.0);
    }
    // The ramp ends near full level, so the 240-frame fade, 5 ms, keeps it from stopping with a
    // click.
    FadeEdges(rise, 24, 240);
    t.Add(g.At(1, 8), rise, {0.6f, 0.0f, 0.2f});
    t.ApplyReverb(ARCADE);
}

}  // namespace

// The clip count must match the bars a renderer draws: TriangleBass fills bars 0 to 3 and needs 4,
// since on a shorter track the extra bars would wrap onto the first ones. Each kind may appear
// once only, or InTrayOrder throws.
std::vector<SoundDesign> VeskoDesigns() {
    return {
        {Kind::Black, "Chip kick", 2, 0, 1.0, Kicks},
        {Kind::Brown, "Noise snare", 2, 0, -1.0, Snares},
        {Kind::Gray, "Chip hats", 2, 0, -5.0, Hats},
        {Kind::Tan, "Toms", 2, 0, -3.0, Toms},
        {Kind::Blue, "Triangle bass", 4, 0, 0.0, TriangleBass},
        {Kind::Purple, "Hero theme", 4, 0, -2.0, HeroLead},
        {Kind::Skyblue, "Echo square", 2, 8, -3.0, EchoSquare},
        {Kind::Tree, "Arpeggio", 2, 0, -4.0, Arpeggio},
        {Kind::Green, "Pulse pad", 4, 0, -5.0, PwmPad},
        {Kind::Lime, "Chord stabs", 2, 0, -4.0, ChordStabs},
        {Kind::Gold, "Square organ", 2, 0, -4.0, SquareOrgan},
        {Kind::Yellow, "Harp runs", 2, 0, -4.0, HarpRuns},
        {Kind::Pink, "Chip choir", 2, 0, -3.0, ChipChoir},
        {Kind::Red, "8-bit beatbox", 2, 0, -1.0, ChipBeatbox},
        {Kind::Orange, "Robot voice", 2, 4, -2.0, RobotVoice},
        {Kind::Sun, "Shouts", 2, 0, -2.0, Shouts},
        {Kind::Computer, "Coins", 2, 0, -5.0, Coins},
        {Kind::Silver, "Lasers", 2, 2, -5.0, Lasers},
        {Kind::Tikko, "Jumps", 2, 0, -5.0, Jumps},
        {Kind::White, "Boom", 2, 0, -4.0, Boom},
    };
}

}  // namespace ContentGen
