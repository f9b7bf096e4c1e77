/*
 * Brings a rendered phrase to a set loudness and peak level, cuts it into beat-long clips, and
 * offers the gain, mix bound and 16-bit steps for the results. FinishPhrase treats the whole
 * phrase as a loop while it filters, measures with LoopLoudnessDb and limits with LimitLoop, and
 * cuts only afterwards, because each clip continues the one before it. MixPeakBound works on
 * finished clips and bounds how high several sounds can add up.
 */
#include "Mastering.h"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <cmath>
#include <functional>

#include "Filter.h"
#include "Track.h"

namespace ContentGen {

double LoopLoudnessDb(const Stereo& phrase) {
    Stereo weighted = phrase;
    Biquad lowCutL = Biquad::HighPass(60.0, 0.5), lowCutR = Biquad::HighPass(60.0, 0.5);
    Biquad presenceL = Biquad::HighShelf(1500.0, 4.0), presenceR = Biquad::HighShelf(1500.0, 4.0);
    ProcessAsLoop(weighted, 1, [&](float& l, float& r) {
        l = presenceL.Process(lowCutL.Process(l));
        r = presenceR.Process(lowCutR.Process(r));
    });
    const size_t n = weighted.frames();
    const size_t block = static_cast<size_t>(Frames(0.4)), hop = static_cast<size_t>(Frames(0.1));
    std::vector<double> power(n);
    for (size_t i = 0; i < n; ++i)
        power[i] = static_cast<double>(weighted.left[i]) * weighted.left[i] +
                   static_cast<double>(weighted.right[i]) * weighted.right[i];
    std::vector<double> blocks;
    // Blocks are 400 ms long and start 100 ms apart, and the index wraps, so a block that starts
    // near the end runs on into the beginning just as the loop would. A two-second phrase gives 20
    // blocks.
    for (size_t start = 0; start < n; start += hop) {
        double sum = 0.0;
        for (size_t k = 0; k < block; ++k) sum += power[(start + k) % n];
        blocks.push_back(sum / block);
    }
    const double silence = std::pow(10.0, -70.0 / 10.0);
    double mean = 0.0;
    int count = 0;
    for (double b : blocks)
        if (b > silence) mean += b, ++count;
    // A silent phrase has no block above -70 dB; the fixed floor avoids dividing by zero below.
    if (count == 0) return -120.0;
    mean /= count;
    // A tenth of the mean in power is 10 dB down. The loudest block is at least the mean, so it
    // passes this gate and count ends above zero.
    const double gate = mean * std::pow(10.0, -10.0 / 10.0);
    double gated = 0.0;
    count = 0;
    for (double b : blocks)
        if (b > gate) gated += b, ++count;
    return 10.0 * std::log10(gated / count);
}

std::vector<Stereo> FinishPhrase(Stereo phrase, int beatFrames, double levelDb) {
    OnePole dcLeft(12.0), dcRight(12.0);
    ProcessAsLoop(phrase, 1, [&](float& l, float& r) {
        l = dcLeft.High(l);
        r = dcRight.High(r);
    });
    // Limiting lowers the loudness a little, so it is measured again after.
    const double target = REFERENCE_LOUDNESS_DB + levelDb;
    // Limiting is the last step of each round, so the ceiling holds at the end, while the loudness
    // may land slightly under the target. With levelDb 0 the ceiling is -20 + 13 = -7 dB, a sample
    // peak of about 0.45.
    for (int round = 0; round < 2; ++round) {
        const double gain = DbToGain(target - LoopLoudnessDb(phrase));
        Scale(phrase.left, gain);
        Scale(phrase.right, gain);
        LimitLoop(phrase, DbToGain(target + MAX_CREST_DB));
    }
    // The division drops any frames after the last whole beat.
    const size_t beats = phrase.frames() / static_cast<size_t>(beatFrames);
    std::vector<Stereo> clips;
    for (size_t b = 0; b < beats; ++b) {
        Stereo clip(static_cast<size_t>(beatFrames));
        const auto from = static_cast<std::ptrdiff_t>(b * beatFrames);
        std::copy(phrase.left.begin() + from, phrase.left.begin() + from + beatFrames, clip.left.begin());
        std::copy(phrase.right.begin() + from, phrase.right.begin() + from + beatFrames, clip.right.begin());
        FadeEdges(clip.left, CLIP_FADE_IN, CLIP_FADE_OUT);
        FadeEdges(clip.right, CLIP_FADE_IN, CLIP_FADE_OUT);
        clips.push_back(std::move(clip));
    }
    return clips;
}

double MixPeakBound(const std::vector<PlayedSound>& sounds, int beatFrames, int voices) {
    constexpr int WINDOW = 480;  // 10 ms
    constexpr int LATE = 2;      // windows a start may slip
    const int windows = (beatFrames + WINDOW - 1) / WINDOW;
    std::vector<std::vector<float>> envelopes;
    for (const PlayedSound& s : sounds) {
        std::vector<float> env(static_cast<size_t>(windows), 0.0f);
        for (const Stereo& clip : *s.clips)
            for (size_t i = 0; i < clip.frames(); ++i) {
                // The delay wraps within the beat: with 96000-frame beats, frame 60000 delayed by
                // 48000 lands on 12000, in window 25. Taking the maximum over all clips makes the
                // envelope hold whichever clip is playing.
                const size_t w = ((i + static_cast<size_t>(s.delayFrames)) % beatFrames) / WINDOW;
                env[w] = std::max({env[w], std::fabs(clip.left[i]), std::fabs(clip.right[i])});
            }
        std::vector<float> late(env.size(), 0.0f);
        for (int w = 0; w < windows; ++w)
            for (int d = 0; d <= LATE; ++d) late[(w + d) % windows] = std::max(late[(w + d) % windows], env[w]);
        envelopes.push_back(std::move(late));
    }
    double worst = 0.0;
    std::vector<float> column(sounds.size());
    for (int w = 0; w < windows; ++w) {
        for (size_t s = 0; s < sounds.size(); ++s) column[s] = envelopes[s][w];
        // With fewer sounds than voices, all of them are summed.
        const size_t take = std::min(column.size(), static_cast<size_t>(voices));
        std::partial_sort(column.begin(), column.begin() + static_cast<std::ptrdiff_t>(take), column.end(),
                          std::greater<float>());
        double sum = 0.0;
        for (size_t k = 0; k < take; ++k) sum += column[k];
        worst = std::max(worst, sum);
    }
    return worst;
}

void LimitLoop(Stereo& phrase, double ceiling) {
    const size_t n = phrase.frames();
    const size_t lookahead = static_cast<size_t>(Frames(0.003));
    // A phrase of at most two look-ahead lengths is left unlimited.
    if (n <= 2 * lookahead) return;
    std::vector<float> need(n);
    for (size_t i = 0; i < n; ++i) {
        const double peak = std::max(std::fabs(phrase.left[i]), std::fabs(phrase.right[i]));
        need[i] = static_cast<float>(peak > ceiling ? ceiling / peak : 1.0);
    }
    // The lowest gain needed anywhere in the next `lookahead` frames (as a
    // loop), by a sliding-window minimum.
    std::vector<float> ahead(n);
    std::deque<size_t> window;
    // The deque holds unwrapped positions whose needs rise from front to back, so the front is the
    // window's minimum. Running k past n by the look-ahead lets the last frames see peaks at the
    // loop's start.
    for (size_t k = 0; k < n + lookahead; ++k) {
        const size_t i = k % n;
        while (!window.empty() && need[window.back() % n] >= need[i]) window.pop_back();
        window.push_back(k);
        if (k >= lookahead) {
            const size_t start = k - lookahead;
            while (window.front() < start) window.pop_front();
            ahead[start % n] = need[window.front() % n];
        }
    }
    // Instant fall, slow recovery; twice round so the loop's start knows its end.
    const double recover = 1.0 - std::exp(-1.0 / (0.08 * SAMPLE_RATE));
    std::vector<float> held(n);
    double g = 1.0;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i) {
            g = std::min<double>(ahead[i], g + (1.0 - g) * recover);
            held[i] = static_cast<float>(g);
        }
    // A trailing average over the look-ahead smooths the fall; each peak still
    // gets no more than it may, as every value averaged was at most its need.
    double sum = 0.0;
    // Seeded with the last values of the loop, so that at frame 0 the average already covers the
    // frames before it.
    for (size_t k = n - lookahead; k < n; ++k) sum += held[k];
    for (size_t i = 0; i < n; ++i) {
        sum += held[i] - held[(i + n - lookahead) % n];
        const double gain = sum / static_cast<double>(lookahead);
        phrase.left[i] = static_cast<float>(phrase.left[i] * gain);
        phrase.right[i] = static_cast<float>(phrase.right[i] * gain);
    }
}

void ApplyGain(std::vector<Stereo>& clips, double gain) {
    for (Stereo& c : clips) {
        Scale(c.left, gain);
        Scale(c.right, gain);
    }
}

std::vector<int16_t> ToPcm16(const Stereo& clip) {
    std::vector<int16_t> out(clip.frames() * 2);
    auto convert = [](float v) {
        // Scaling by 32767 keeps full scale symmetric: -1.0 becomes -32767, and the clamp keeps
        // louder samples from overflowing.
        const double x = std::clamp(static_cast<double>(v), -1.0, 1.0) * 32767.0;
        return static_cast<int16_t>(std::lround(x));
    };
    for (size_t i = 0; i < clip.frames(); ++i) {
        out[2 * i] = convert(clip.left[i]);
        out[2 * i + 1] = convert(clip.right[i]);
    }
    return out;
}

}  // namespace ContentGen
