#include "RowWorkers.h"

#include <algorithm>
#include <cstdint>

#ifndef __EMSCRIPTEN__
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#endif

namespace Engine::RowWorkers {

#ifdef __EMSCRIPTEN__
// The browser build has no threads: the caller draws every row.
size_t helpers() { return 0; }
void Run(int rows, int, void (*work)(void*, int, int, size_t), void* context) {
    if (rows > 0) work(context, 0, rows, 0);
}
#else
namespace {

class Pool {
public:
    static Pool& instance() {
        static Pool pool;
        return pool;
    }

    size_t helpers() const { return _threads.size(); }

    void Run(int rows, int block, void (*work)(void*, int, int, size_t), void* context) {
        if (rows <= 0) return;
        if (_threads.empty()) {
            work(context, 0, rows, 0);
            return;
        }
        uint32_t job = 0;
        {
            std::lock_guard lock(_lock);
            job = ++_job;
            _work = work;
            _context = context;
            _rows = rows;
            _block = std::max(1, block);
            _doneRows = 0;
            _next.store(static_cast<uint64_t>(job) << 32, std::memory_order_relaxed);
        }
        _wake.notify_all();
        Take(job, work, context, rows, _block, 0);
        // Only the rows are waited for, not the helpers: one the system has
        // not run yet finds no rows left when it comes, and takes none of a later job.
        std::unique_lock lock(_lock);
        _done.wait(lock, [&] { return _doneRows == rows; });
    }

    ~Pool() {
        {
            std::lock_guard lock(_lock);
            _stopping = true;
        }
        _wake.notify_all();
        for (std::thread& t : _threads) t.join();
    }

private:
    Pool() {
        // Three helpers at most: a full-screen picture's rows are memory-bound
        // past that, and the machine has audio and decodes to run as well.
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned count = cores > 1 ? std::min(3u, cores - 1) : 0u;
        try {
            for (unsigned i = 0; i < count; ++i) _threads.emplace_back([this, i] { Serve(i + 1); });
        } catch (...) {
            // No more threads to be had: those started serve, or the caller draws alone.
        }
    }

    // Blocks of rows of one job, taken one at a time until none is left.
    // The counter carries the job's number, so a block is never taken for a
    // job that has ended.
    void Take(uint32_t job, void (*work)(void*, int, int, size_t), void* context, int rows, int block, size_t worker) {
        uint64_t next = _next.load(std::memory_order_relaxed);
        for (;;) {
            if (static_cast<uint32_t>(next >> 32) != job) return;
            const int begin = static_cast<int>(static_cast<uint32_t>(next));
            if (begin >= rows) return;
            if (!_next.compare_exchange_weak(next, next + static_cast<uint64_t>(block), std::memory_order_relaxed))
                continue;
            const int end = std::min(rows, begin + block);
            work(context, begin, end, worker);
            std::lock_guard lock(_lock);
            _doneRows += end - begin;
            if (_doneRows == rows) _done.notify_one();
            next = _next.load(std::memory_order_relaxed);
        }
    }

    void Serve(size_t worker) {
        uint32_t seen = 0;
        std::unique_lock lock(_lock);
        for (;;) {
            _wake.wait(lock, [&] { return _stopping || _job != seen; });
            if (_stopping) return;
            seen = _job;
            const auto work = _work;
            void* const context = _context;
            const int rows = _rows, block = _block;
            lock.unlock();
            Take(seen, work, context, rows, block, worker);
            lock.lock();
        }
    }

    std::mutex _lock;
    std::condition_variable _wake, _done;
    std::vector<std::thread> _threads;
    void (*_work)(void*, int, int, size_t) = nullptr;
    void* _context = nullptr;
    int _rows = 0, _block = 1, _doneRows = 0;
    // The job's number (high half) and its next row to take (low half).
    std::atomic<uint64_t> _next{0};
    uint32_t _job = 0;
    bool _stopping = false;
};

}  // namespace

size_t helpers() { return Pool::instance().helpers(); }
void Run(int rows, int block, void (*work)(void*, int, int, size_t), void* context) {
    Pool::instance().Run(rows, block, work, context);
}
#endif

}  // namespace Engine::RowWorkers
