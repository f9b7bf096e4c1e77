#include "ClipReadAhead.h"

#include "../WorkerThreads.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Engine {

namespace {
// One lock and one signal for every read: a mode has a few dozen clips and
// the main thread waits on the one it takes next.
std::mutex s_lock;
std::condition_variable s_changed;
}  // namespace

// Two threads living for the process, started on the first read asked for:
// reading clips is mostly copying from the page cache, and the picture
// decoders and the mixer want the other cores.
class ClipReadWorkers {
public:
    static ClipReadWorkers& instance() {
        static ClipReadWorkers workers;
        return workers;
    }

    bool Queue(std::shared_ptr<ClipReadAhead> read) {
        std::lock_guard lock(s_lock);
        if (!StartedLocked()) return false;
        _queue.push_back(std::move(read));
        s_changed.notify_all();
        return true;
    }

    ~ClipReadWorkers() {
        {
            std::lock_guard lock(s_lock);
            _stopping = true;
            _queue.clear();
            s_changed.notify_all();
        }
        for (std::thread& t : _threads) t.join();
    }

private:
    bool StartedLocked() {
        if (_tried) return !_threads.empty() && !_stopping;
        _tried = true;
        // Without threads, clips are read when played.
        if (!StartWorkerThreads(_threads, 2, [this] { Work(); })) {
            _stopping = true;
            s_changed.notify_all();
        }
        return !_threads.empty() && !_stopping;
    }

    void Work() {
        std::unique_lock lock(s_lock);
        for (;;) {
            s_changed.wait(lock, [&] { return _stopping || !_queue.empty(); });
            if (_stopping) return;
            std::shared_ptr<ClipReadAhead> read = std::move(_queue.front());
            _queue.pop_front();
            // Given up before a worker came to it.
            if (read->_state != ClipReadAhead::State::Queued || read.use_count() == 1) continue;
            read->_state = ClipReadAhead::State::Running;
            lock.unlock();
            std::shared_ptr<const AudioClipData> data;
            try {
                data = read->_read();
            } catch (const std::exception&) {
                data = nullptr;  // the main thread reads it again and says why
            }
            lock.lock();
            read->_data = std::move(data);
            read->_state = ClipReadAhead::State::Done;
            s_changed.notify_all();
        }
    }

    std::deque<std::shared_ptr<ClipReadAhead>> _queue;
    std::vector<std::thread> _threads;
    bool _tried = false, _stopping = false;
};

std::shared_ptr<ClipReadAhead> ClipReadAhead::Start(Reader read) {
    auto ahead = std::make_shared<ClipReadAhead>(std::move(read));
    if (!ClipReadWorkers::instance().Queue(ahead)) return nullptr;
    return ahead;
}

std::shared_ptr<const AudioClipData> ClipReadAhead::Take() {
    std::unique_lock lock(s_lock);
    if (_state == State::Queued) {
        _state = State::Claimed;
        return nullptr;
    }
    s_changed.wait(lock, [&] { return _state == State::Done || _state == State::Claimed; });
    _state = State::Claimed;
    return std::move(_data);
}

}  // namespace Engine
