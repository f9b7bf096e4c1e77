#pragma once

#include <functional>
#include <memory>

#include "engine/audio/AudioClip.h"

namespace Engine {

// A clip's samples read from its file on a worker thread, ahead of the frame
// that plays them (a mode's few dozen clips would otherwise be read one after
// the other on the main thread, in one frame). The worker only reads a file
// into samples of its own; the clip takes them on the main thread, whole, and
// only then do the game and the mixer see them.
class ClipReadAhead {
public:
    // What a worker runs: the samples, or nullptr when they cannot be had
    // (the main thread then reads the file itself, and says why).
    using Reader = std::function<std::shared_ptr<const AudioClipData>()>;

    explicit ClipReadAhead(Reader read) : _read(std::move(read)) {}

    // Queues the read for a worker; nullptr when there are no worker threads.
    // Dropping the returned read gives it up: a queued one is skipped, a
    // running one is freed when it ends.
    static std::shared_ptr<ClipReadAhead> Start(Reader read);

    // Main thread: the samples, waiting for a read a worker has begun;
    // nullptr when it failed or no worker had begun it yet (it is then
    // withdrawn and the caller reads the file itself).
    std::shared_ptr<const AudioClipData> Take();

private:
    friend class ClipReadWorkers;
    enum class State { Queued, Running, Done, Claimed };
    State _state = State::Queued;
    Reader _read;
    std::shared_ptr<const AudioClipData> _data;
};

}  // namespace Engine
