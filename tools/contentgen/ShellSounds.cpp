/*
 * Synthesises seven short stereo clips from sines and filtered noise, and builds the JSON asset
 * that refers to them. Each maker fills a mono buffer and hands it to ToStereo, which fades it,
 * sets its peak and copies it to two equal channels. CLIPS joins the two outputs: rendered clips
 * are paired with its rows by position, and the JSON walks the same rows, so both give the same
 * paths. The noisy makers draw in turn from one random stream, so their order is part of what a
 * seed determines.
 */
#include "ShellSounds.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "Rng.h"

namespace ContentGen {

namespace {

// One row gives both the JSON key and the file stem: sfxDropChest is stored as
// sounds/shell/drop_chest.wav.
struct ClipInfo {
    const char* field;
    const char* file;
};

// Field order of the asset.
constexpr ClipInfo CLIPS[] = {
    {"bgmHome", "bgm_home"}, {"bgmStage", "bgm_stage"}, {"sfxWin", "win"},          {"sfxLose", "lose"},
    {"sfxClick", "click"},   {"sfxBomb", "bomb"},       {"sfxDropChest", "drop_chest"},
};

// Equal temperament around A4: 0 gives 440 Hz, 3 gives about 523 Hz and -21 about 131 Hz.
double NoteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A plucked tone: sine with a little second harmonic, exponential decay.
void AddPluck(Mono& out, double startSeconds, double hz, double seconds, double gain) {
    const int start = Frames(startSeconds), n = Frames(seconds);
    // A tone that would run past the buffer is cut there, so callers may ask for more than fits.
    for (int i = 0; i < n && start + i < static_cast<int>(out.size()); ++i) {
        const double t = Seconds(i);
        // The decay reaches exp(-6), about 0.0025, at the end of the tone whatever its length; the
        // 4 ms ramp keeps the start from clicking.
        const double env = std::exp(-t * 6.0 / seconds) * std::min(1.0, t / 0.004);
        const double v = std::sin(TWO_PI * hz * t) + 0.25 * std::sin(TWO_PI * 2 * hz * t);
        out[start + i] += static_cast<float>(gain * env * v);
    }
}

Stereo ToStereo(Mono mono, double peakDb) {
    // Fading comes before the peak is measured, so the final level is exact for what remains.
    FadeEdges(mono, Frames(0.002), Frames(0.01));
    const float peak = Peak(mono);
    // A silent buffer has no peak to divide by and stays silent.
    if (peak > 0) Scale(mono, DbToGain(peakDb) / peak);
    Stereo s(mono.size());
    s.left = mono;
    s.right = std::move(mono);
    return s;
}

// Short, soft and dull rather than sharp: a quick falling blip with a
// breath of filtered noise at its front, about 30 ms, well below the stage's level.
Stereo Click(Rng& rng) {
    Mono m(Frames(0.03), 0.0f);
    double lp = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        const double t = Seconds(static_cast<int64_t>(i));
        const double hz = 1400.0 - 600.0 * t / 0.03;
        const double tone = std::sin(TWO_PI * hz * t) * std::exp(-t / 0.008);
        // One-pole low-pass: each sample moves a fifth of the way towards a new random value.
        lp += 0.2 * (rng.Range(-1.0, 1.0) - lp);
        const double breath = lp * std::exp(-t / 0.003);
        m[i] = static_cast<float>(0.8 * tone + 0.4 * breath);
    }
    return ToStereo(std::move(m), -14.0);
}

// A bar of the stage's bright arpeggio over a held low note; loops cleanly
// because it starts and ends at silence.
Stereo Loop(const int (&notes)[8], int bass, double beatSeconds) {
    const double step = beatSeconds / 2;
    Mono m(Frames(step * 8), 0.0f);
    // Tones ring for 1.6 steps and overlap; the last has only one step left and is cut, then faded
    // out by ToStereo.
    for (int i = 0; i < 8; ++i) AddPluck(m, i * step, NoteHz(notes[i]), step * 1.6, 0.5);
    for (int i = 0; i < 2; ++i) AddPluck(m, i * step * 4, NoteHz(bass), step * 4, 0.6);
    return ToStereo(std::move(m), -10.0);
}

Stereo Phrase(const std::vector<int>& notes, double step, double db) {
    // Two spare steps hold the tail: the fourth note starts at step 3 and ends at 5.5 of 6.
    Mono m(Frames(step * (notes.size() + 2)), 0.0f);
    for (size_t i = 0; i < notes.size(); ++i) AddPluck(m, i * step, NoteHz(notes[i]), step * 2.5, 0.6);
    return ToStereo(std::move(m), db);
}

// Low noise burst with a falling thump.
Stereo Bomb(Rng& rng) {
    Mono m(Frames(0.6), 0.0f);
    double lp = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        const double t = Seconds(static_cast<int64_t>(i));
        lp += 0.08 * (rng.Range(-1.0, 1.0) - lp);
        // The frequency term itself falls with t, so the pitch heard drops from 90 to 30 Hz over
        // the 0.6 s.
        const double thump = std::sin(TWO_PI * (90.0 - 50.0 * t) * t) * std::exp(-t / 0.15);
        m[i] = static_cast<float>((2.5 * lp + thump) * std::exp(-t / 0.2));
    }
    return ToStereo(std::move(m), -6.0);
}

// A wooden thud and a short rattle of coins.
Stereo DropChest(Rng& rng) {
    Mono m(Frames(0.35), 0.0f);
    for (size_t i = 0; i < m.size(); ++i) {
        const double t = Seconds(static_cast<int64_t>(i));
        m[i] = static_cast<float>(std::sin(TWO_PI * 140.0 * t) * std::exp(-t / 0.05));
    }
    for (int k = 0; k < 5; ++k) AddPluck(m, 0.05 + 0.04 * k + rng.Range(0.0, 0.015), 2600 + rng.Range(0.0, 900.0), 0.06, 0.2);
    return ToStereo(std::move(m), -8.0);
}

}  // namespace

std::vector<ShellClip> RenderShellSounds(uint64_t seed) {
    Rng rng = Rng(seed).Fork(0x5E11'0000u);
    static constexpr int HOME[8] = {3, 7, 10, 15, 10, 7, 3, 7};   // C major-ish pattern
    static constexpr int STAGE[8] = {0, 7, 12, 7, 3, 10, 15, 10};
    std::vector<Stereo> made;
    // These calls must stay in the order of CLIPS, or a sound lands under another field's name.
    made.push_back(Loop(HOME, -21, 0.6));
    made.push_back(Loop(STAGE, -24, 0.5));
    made.push_back(Phrase({3, 7, 10, 15}, 0.09, -8.0));
    made.push_back(Phrase({10, 6, 3, -2}, 0.16, -9.0));
    made.push_back(Click(rng));
    made.push_back(Bomb(rng));
    made.push_back(DropChest(rng));
    std::vector<ShellClip> out;
    for (size_t i = 0; i < made.size(); ++i)
        out.push_back({CLIPS[i].field, std::string("sounds/shell/") + CLIPS[i].file + ".wav", std::move(made[i])});
    return out;
}

std::string FactorySoundJson() {
    // The ordered type keeps the table's order; plain nlohmann::json would sort the keys.
    nlohmann::ordered_json fields;
    for (const ClipInfo& c : CLIPS) fields[c.field] = {{"asset", std::string("sounds/shell/") + c.file + ".wav"}};
    const nlohmann::ordered_json root{{"type", "Game.FactorySound"}, {"fields", fields}};
    return root.dump(2) + "\n";
}

}  // namespace ContentGen
