#pragma once

// The package's tween table and the state of each entry. Entries live in
// fixed-size chunks that never move, so a reference to one stays valid while
// callbacks make new tweens; slots of dead entries are recycled only between
// updates, when no callback of theirs can still be running.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "tween/Ease.h"
#include "tween/Handle.h"
#include "tween/Options.h"
#include "tween/ValueTween.h"

namespace Tween::Detail {

constexpr uint32_t NO_SLOT = UINT32_MAX;
constexpr double INFINITE_TIME = std::numeric_limits<double>::infinity();
// Positions this close to an end count as the end, so clock steps that add up
// to a duration in float arithmetic do not leave a pass a hair short.
constexpr double END_TOLERANCE = 1e-6;

enum class Kind : uint8_t { Value, Call, Sequence };

// Shared so a callback that replaces or outlives its own slot while it runs
// stays alive until it returns.
using Callback = std::shared_ptr<const std::function<void()>>;

// Steady play makes a delayed call per beat for every performer, so the shared
// blocks behind callbacks are kept for reuse instead of going back to the heap.
// The table owns the pool (see Table), so the pool outlives every entry that
// still holds a callback. Main thread only, like the rest of the package.
class CallbackBlocks {
public:
    CallbackBlocks() = default;
    CallbackBlocks(const CallbackBlocks&) = delete;
    CallbackBlocks& operator=(const CallbackBlocks&) = delete;
    ~CallbackBlocks() { Release(); }

    void* Take(size_t bytes) {
        if (bytes == _blockBytes && !_free.empty()) {
            void* block = _free.back();
            _free.pop_back();
            return block;
        }
        return ::operator new(bytes);
    }
    void Give(void* block, size_t bytes) {
        if (_blockBytes == 0) _blockBytes = bytes;
        if (bytes == _blockBytes && _free.size() < MAX_KEPT) {
            _free.push_back(block);
            return;
        }
        ::operator delete(block);
    }
    // Hands the kept blocks back to the heap.
    void Release() {
        for (void* block : _free) ::operator delete(block);
        _free.clear();
    }

private:
    static constexpr size_t MAX_KEPT = 4096;
    size_t _blockBytes = 0;  // every block holds the same control block type
    std::vector<void*> _free;
};

// Defined after Table, whose pool they use.
void* TakeCallbackBlock(size_t bytes);
void GiveCallbackBlock(void* block, size_t bytes);

template <class T>
struct CallbackAllocator {
    using value_type = T;
    CallbackAllocator() = default;
    template <class U>
    CallbackAllocator(const CallbackAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(TakeCallbackBlock(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { GiveCallbackBlock(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const CallbackAllocator<U>&) const { return true; }
};

// nullptr for an empty function.
inline Callback MakeCallback(std::function<void()> call) {
    if (!call) return nullptr;
    return std::allocate_shared<const std::function<void()>>(CallbackAllocator<std::function<void()>>(), std::move(call));
}

struct Placement {
    uint32_t slot;
    double start;  // in the sequence's pass time
    double span;   // the child's delay plus all its passes
};

struct Cue {
    double time;
    Callback call;
};

// Fields the per-frame update reads come first, so an entry's hot part spans
// as few cache lines as possible.
struct alignas(64) Node {
    bool alive = false;
    Kind kind = Kind::Value;
    bool playing = true;
    bool backwards = false;
    bool complete = false;
    bool leftStart = false;  // has moved off its start since it was last there
    LoopStyle loopType = LoopStyle::Restart;
    Clock clock = Clock::Game;
    UpdateStage stage = UpdateStage::Frame;
    Ease ease = DEFAULT_EASE;
    uint8_t components = 0;
    bool snapping = false;
    bool autoKill = true;
    bool speedBased = false;
    uint32_t generation = 1;
    uint32_t parent = NO_SLOT;
    uint32_t stamp = 0;   // bumped by every control, so a running update sees it
    int loops = 1;        // >= 1, or -1 without end
    float timeScale = 1;
    long skipFrame = -1;  // frame in which it was made or restarted

    double duration = 0;  // one pass (sequences: their length)
    double delay = 0;
    double delayElapsed = 0;
    double position = 0;  // time into the passes, 0 .. full length

    Engine::ObjectId target;
    Engine::ObjectId guard;
    WriteFn write = nullptr;
    EaseCurve curve = nullptr;
    float from[4] = {};
    float to[4] = {};
    Binding binding{};
    std::function<void(const float*)> freeWrite;

    Callback action;  // a delayed call's call
    Callback onComplete, onRewind, onKill;

    // Sequences, children ordered by start (stable in the order added).
    std::vector<Placement> children;
    std::vector<Cue> cues;  // ordered by time, stable
    double joinAt = 0;
};

class Table {
public:
    static Table& instance() { return s_instance; }

    // A fresh entry; the caller fills in its settings.
    uint32_t Create(Kind kind);
    Node& at(uint32_t slot) { return _chunks[slot / CHUNK][slot % CHUNK]; }
    // The live entry a reference names, or nullptr.
    Node* Find(Ref r);
    Ref RefOf(uint32_t slot) { return {slot, at(slot).generation}; }

    // Kills an entry (and a sequence's children): the kill callbacks run when
    // `runCallbacks`, otherwise it is dropped silently.
    void Kill(uint32_t slot, bool runCallbacks);
    void KillAll();
    void Reset();
    // Reset, then hands all memory back: the program's teardown at quit.
    void Shutdown();
    size_t liveCount() const { return _live; }

    void RunPass(UpdateStage stage);
    // A root joined a sequence: the root list needs compacting.
    void RootLeft() { _rootsDirty = true; }
    // Brackets package work that may run user code.
    void Enter() { ++_depth; }
    void Leave() { --_depth; }

    // Callback bookkeeping: slots are recycled only when no callback is running.
    void Invoke(Callback call, double dueTime);
    double dueTime() const;

    CallbackBlocks& callbackBlocks() { return _callbackBlocks; }

private:
    static constexpr uint32_t CHUNK = 1024;
    static Table s_instance;
    Table() = default;
    void EnsureRegistered();
    void Flush();

    // Declared first so that it is destroyed last: entries dropped with the
    // table still give their callback blocks back to it.
    CallbackBlocks _callbackBlocks;
    std::vector<std::unique_ptr<Node[]>> _chunks;
    uint32_t _used = 0;
    std::vector<uint32_t> _free;
    std::vector<uint32_t> _dead;  // killed, waiting to be recycled
    std::vector<uint32_t> _roots;  // entries outside any sequence, in creation order
    size_t _live = 0;
    int _depth = 0;  // updates and callbacks running
    bool _registered = false;
    bool _rootsDirty = false;  // some root died or joined a sequence
    bool _dueValid = false;
    double _due = 0;
};

inline void* TakeCallbackBlock(size_t bytes) { return Table::instance().callbackBlocks().Take(bytes); }
inline void GiveCallbackBlock(void* block, size_t bytes) { Table::instance().callbackBlocks().Give(block, bytes); }

// The objects an entry depends on (its target, its StopWith owner) still exist.
inline bool OwnersAlive(const Node& n) {
    return (!n.write || Engine::Object::Find(n.target)) && (n.guard.IsNone() || Engine::Object::Find(n.guard));
}

// Full length of an entry's passes (infinite without end).
double FullLength(const Node& n);
// Moves a root entry by `dt` of its own time in its current direction, running
// the callbacks it passes. `realPerUnit` converts its time to real seconds.
void AdvanceRoot(uint32_t slot, double dt, double realPerUnit);
// Jumps a root entry to `position` without running callbacks; false when it was
// dropped because its target is gone.
bool JumpRoot(uint32_t slot, double position, bool atEnd, bool forward);
// Runs a root entry forwards to its end with the callbacks on the way, then its
// completion (and auto-kill).
void CompleteRoot(uint32_t slot);
// The entry's one-pass length after speed-based conversion.
double SpeedBasedDuration(const Node& n, double speed);

}  // namespace Tween::Detail
