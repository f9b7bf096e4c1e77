// The mixing loop. Everything here runs on the rendering thread and touches
// only memory that was there before the first call.

#include "engine/audio/Mixer.h"

#include <algorithm>

namespace Engine {

void Mixer::Render(float* out, uint32_t frames) {
    if (_anyUnreported) RetryReports();
    Drain();
    std::fill(out, out + static_cast<size_t>(frames) * CHANNELS, 0.0f);

    const int64_t start = _position;
    const int64_t end = start + frames;
    int64_t now = start;
    while (now < end) {
        ApplyDue(now, start);
        // Mix up to the next command's sample, so it lands exactly there.
        int64_t next = end;
        for (size_t i = 0; i < _pendingCount; ++i) next = std::min(next, _pending[i].dueSample);
        MixVoices(out + (now - start) * CHANNELS, static_cast<uint32_t>(next - now));
        now = next;
    }

    for (size_t i = 0, n = static_cast<size_t>(frames) * CHANNELS; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    if (MixerTap* tap = _tap.load(std::memory_order_acquire)) tap->OnMixed(out, frames, start);
    _position = end;
    _rendered.store(end, std::memory_order_release);
    int active = 0;
    for (const Voice& v : _voices) active += v.active ? 1 : 0;
    _activeVoices.store(active, std::memory_order_relaxed);
}

void Mixer::Drain() {
    // A full pending store leaves the rest in the queue for the next buffer:
    // late, but nothing is lost.
    int64_t least = _leastSlack.load(std::memory_order_relaxed);
    const int64_t before = least;
    while (_pendingCount < PENDING_CAPACITY && _commands.TryPop(_pending[_pendingCount])) {
        least = std::min(least, _pending[_pendingCount].dueSample - _position);
        ++_pendingCount;
    }
    if (least != before) _leastSlack.store(least, std::memory_order_relaxed);
}

void Mixer::ApplyDue(int64_t now, int64_t bufferStart) {
    // Arrival order among the due ones, so commands for one voice apply in the
    // order they were sent.
    size_t kept = 0;
    for (size_t i = 0; i < _pendingCount; ++i) {
        const MixerCommand& c = _pending[i];
        if (c.dueSample <= now) {
            if (c.dueSample < bufferStart) _late.fetch_add(1, std::memory_order_relaxed);
            Apply(c, now);
            _applied.fetch_add(1, std::memory_order_relaxed);
        } else {
            if (kept != i) _pending[kept] = c;
            ++kept;
        }
    }
    _pendingCount = kept;
}

void Mixer::Apply(const MixerCommand& c, int64_t now) {
    if (c.voice >= MAX_VOICES) return;
    Voice& v = _voices[c.voice];
    if (c.kind == MixerCommand::Kind::Start) {
        v = Voice{};
        v.samples = c.samples;
        v.frames = c.samples ? c.frames : 0;
        v.generation = c.generation;
        v.gain = v.target = c.gain;
        v.loop = c.loop;
        v.active = true;
        // Late: the clip goes on from where it would be by now, so it stays
        // in step with what started on time.
        if (const int64_t late = now - c.dueSample; late > 0 && v.frames > 0) {
            if (v.loop) v.position = static_cast<uint32_t>(late % v.frames);
            else if (late < v.frames) v.position = static_cast<uint32_t>(late);
            else v.frames = 0;
        }
        if (v.frames == 0) EndVoice(v, c.voice);
        return;
    }
    // Commands for an earlier use of the slot, or for a voice that has
    // already run out, have nothing left to act on.
    if (!v.active || v.generation != c.generation) return;
    switch (c.kind) {
        case MixerCommand::Kind::Stop:
            if (v.stopping) return;
            v.stopping = true;
            v.target = 0;
            if (v.gain == 0 || !v.mixed) {
                EndVoice(v, c.voice);
                return;
            }
            v.step = -v.gain / RAMP_FRAMES;
            v.rampLeft = RAMP_FRAMES;
            break;
        case MixerCommand::Kind::SetGain:
            if (v.stopping) return;
            v.target = c.gain;
            if (!v.mixed) {
                v.gain = c.gain;
                v.rampLeft = 0;
                break;
            }
            v.step = (c.gain - v.gain) / RAMP_FRAMES;
            v.rampLeft = v.step == 0 ? 0 : RAMP_FRAMES;
            break;
        case MixerCommand::Kind::SetLoop:
            v.loop = c.loop;
            break;
        case MixerCommand::Kind::Start:
            break;
    }
}

void Mixer::MixVoices(float* out, uint32_t frames) {
    if (frames == 0) return;
    for (uint16_t i = 0; i < MAX_VOICES; ++i) {
        Voice& v = _voices[i];
        if (!v.active) continue;
        MixVoice(v, out, frames);
        if (!v.active) EndVoice(v, i);
    }
}

void Mixer::MixVoice(Voice& v, float* out, uint32_t frames) {
    // Marks the voice inactive when it runs out or its fade-out ends; the
    // caller reports it. The gain takes the sample scale along: a power of two,
    // so each product is exactly what the same sample stored as a float gives.
    v.mixed = true;
    while (frames > 0) {
        const uint32_t run = std::min(frames, v.frames - v.position);
        const int16_t* s = v.samples + static_cast<size_t>(v.position) * CHANNELS;
        uint32_t i = 0;
        for (; v.rampLeft > 0 && i < run; ++i) {
            v.gain = --v.rampLeft == 0 ? v.target : v.gain + v.step;
            const float g = v.gain * SAMPLE_SCALE;
            out[2 * i] += static_cast<float>(s[2 * i]) * g;
            out[2 * i + 1] += static_cast<float>(s[2 * i + 1]) * g;
        }
        if (v.stopping && v.rampLeft == 0) {
            v.active = false;
            return;
        }
        if (const float g = v.gain * SAMPLE_SCALE; g != 0)
            for (; i < run; ++i) {
                out[2 * i] += static_cast<float>(s[2 * i]) * g;
                out[2 * i + 1] += static_cast<float>(s[2 * i + 1]) * g;
            }
        v.position += run;
        out += static_cast<size_t>(run) * CHANNELS;
        frames -= run;
        if (v.position == v.frames) {
            if (!v.loop) {
                v.active = false;
                return;
            }
            v.position = 0;
        }
    }
}

void Mixer::EndVoice(Voice& v, uint16_t index) {
    v.active = false;
    v.unreported = !_ended.TryPush(VoiceEnded{index, v.generation});
    _anyUnreported = _anyUnreported || v.unreported;
}

void Mixer::RetryReports() {
    _anyUnreported = false;
    for (uint16_t i = 0; i < MAX_VOICES; ++i) {
        Voice& v = _voices[i];
        if (!v.unreported) continue;
        v.unreported = !_ended.TryPush(VoiceEnded{i, v.generation});
        _anyUnreported = _anyUnreported || v.unreported;
    }
}

}  // namespace Engine
