/*
 * Turns the sound designs into wav files and a manifest. InTrayOrder fixes the order that both
 * DescribeMode and RenderMode use, so design i and sound i are the same kind. RenderMode starts
 * from the description, draws each design on its own track in parallel, and then scales the whole
 * mode by one gain, which can be found only when all its sounds exist. WriteSounds does this one
 * mode at a time, then writes the shell clips and last the manifest.
 */
#include "SoundGenerator.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "AtomicWrite.h"
#include "Manifest.h"
#include "Mastering.h"
#include "Music.h"
#include "ShellSounds.h"
#include "SoundDesign.h"
#include "Track.h"
#include "WavFile.h"

namespace ContentGen {

namespace {

// Runs `work(i)` for i in [0, count) on a few threads. Each piece writes only
// its own result, so the outcome does not depend on the scheduling.
template <typename Work>
void ParallelFor(size_t count, Work&& work) {
    // hardware_concurrency may return 0 when it cannot tell, so the clamp ensures at least one
    // worker.
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto run = [&] {
        // The atomic increment hands each index to exactly one thread.
        for (size_t i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureLock);
                // An exception leaving a std::thread would end the program, so the first is kept
                // for the caller while the remaining pieces still run.
                if (!failure) failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    // The calling thread is a worker too: three pieces on eight cores start only two extra
    // threads.
    for (size_t t = 1; t < std::min(threads, count); ++t) pool.emplace_back(run);
    run();
    // The workers refer to locals of this function, so all must finish before it returns or
    // throws.
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

// Puts the designs in tray order and checks that each kind is there once.
std::vector<SoundDesign> InTrayOrder(const std::vector<SoundDesign>& designs, const ModeInfo& mode) {
    std::vector<SoundDesign> ordered;
    for (const KindInfo& k : TrayOrder()) {
        int found = 0;
        for (const SoundDesign& d : designs)
            if (d.kind == k.kind) {
                if (found++ == 0) ordered.push_back(d);
            }
        // Past this check exactly one design was added for this kind, so back() is that design.
        if (found != 1)
            throw std::logic_error(std::string(mode.name) + " has " + std::to_string(found) + " sounds of kind " +
                                   k.name);
        const SoundDesign& d = ordered.back();
        if (d.clips < 1 || d.clips > 4 || d.delaySteps < 0 || d.delaySteps >= 16)
            throw std::logic_error(std::string(mode.name) + "_" + k.name + ": clips or delay out of range");
    }
    return ordered;
}

}  // namespace

std::string ClipPath(Mode mode, Kind kind, int index) {
    return std::string("sounds/") + Info(mode).folder + "/" + Lowercase(Info(kind).name) + "_" +
           std::to_string(index) + ".wav";
}

RenderedMode DescribeMode(Mode mode) {
    const ModeInfo& info = Info(mode);
    const std::vector<SoundDesign> designs = InTrayOrder(Designs(mode), info);
    RenderedMode out{mode, info.timeBeat, info.beatFrames, 1.0, {}};
    for (const SoundDesign& d : designs) {
        RenderedSound s;
        s.kind = d.kind;
        s.family = Info(d.kind).family;
        s.name = d.name;
        s.skin = std::string(info.name) + "_" + Info(d.kind).name;
        // Delays are sixteenths of timeBeat: 8 steps give half of it.
        s.timeDelay = info.timeBeat * d.delaySteps / 16.0;
        for (int c = 0; c < d.clips; ++c) s.clipPaths.push_back(ClipPath(mode, d.kind, c));
        out.sounds.push_back(std::move(s));
    }
    return out;
}

RenderedMode RenderMode(Mode mode, uint64_t seed) {
    const ModeInfo& info = Info(mode);
    const std::vector<SoundDesign> designs = InTrayOrder(Designs(mode), info);
    const Grid grid{info.beatFrames};
    RenderedMode out = DescribeMode(mode);
    const Rng root(seed);
    ParallelFor(designs.size(), [&](size_t i) {
        const SoundDesign& d = designs[i];
        // The key comes from mode and kind, not from i, so reordering the designs leaves each
        // sound's random stream alone. Mode 1 with kind 5 gives 105.
        Rng rng = root.Fork(static_cast<uint64_t>(mode) * 100 + static_cast<uint64_t>(d.kind));
        Track track(info.beatFrames, d.clips);
        d.render(track, grid, rng);
        // DescribeMode has already sized out.sounds, so threads fill separate elements and the
        // vector never grows under them.
        out.sounds[i].clips = FinishPhrase(track.TakeMix(), info.beatFrames, d.levelDb);
    });
    std::vector<PlayedSound> played;
    for (size_t i = 0; i < designs.size(); ++i)
        played.push_back({&out.sounds[i].clips, grid.stepFrames() * designs[i].delaySteps});
    // If the peak bound is twice the target, the gain is 0.5. One gain for all sounds keeps their
    // relative levels.
    out.gain = MIX_PEAK_TARGET / MixPeakBound(played, info.beatFrames, MIX_VOICES);
    for (RenderedSound& s : out.sounds) ApplyGain(s.clips, out.gain);
    return out;
}

void WriteSounds(const std::filesystem::path& outDir, uint64_t seed) {
    std::vector<RenderedMode> modes;
    for (const ModeInfo& m : Modes()) {
        RenderedMode rendered = RenderMode(m.mode, seed);
        // These pointers refer to the clips in rendered, so the clips may be cleared only after
        // the writing is done.
        std::vector<std::pair<std::filesystem::path, const Stereo*>> files;
        for (const RenderedSound& s : rendered.sounds)
            for (size_t c = 0; c < s.clips.size(); ++c) files.emplace_back(outDir / s.clipPaths[c], &s.clips[c]);
        ParallelFor(files.size(), [&](size_t i) {
            WriteWav16(files[i].first, ToPcm16(*files[i].second), 2, SAMPLE_RATE);
        });
        // Only the descriptions are kept for the manifest; the samples would otherwise pile up
        // across modes.
        for (RenderedSound& s : rendered.sounds) s.clips.clear();
        modes.push_back(std::move(rendered));
    }
    for (const ShellClip& c : RenderShellSounds(seed))
        WriteWav16(outDir / c.path, ToPcm16(c.clip), 2, SAMPLE_RATE);
    WriteFileAtomically(outDir / "sounds" / "manifest.json", ManifestJson(modes));
}

}  // namespace ContentGen
