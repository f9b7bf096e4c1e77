#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Time.h"
#include "WorldCore.h"

namespace Engine {

namespace {
// Game and real time advance by float frame durations, so a deadline a whole
// number of frames away can be missed by a rounding error of a few parts in
// 10^8, which would cost a whole extra frame. One part per million is slack
// enough for that and too little to matter otherwise.
constexpr double DEADLINE_SLACK = 1e-6;
}  // namespace

namespace detail {
RoutineWait MakeFrameWait() {
    RoutineWait w{RoutineWait::Kind::NextFrame};
    w.frame = Time::frameCount();
    return w;
}
RoutineWait MakeGameSecondsWait(double seconds) {
    RoutineWait w{RoutineWait::Kind::GameSeconds};
    w.frame = Time::frameCount();
    w.until = Time::time() + seconds * (1.0 - DEADLINE_SLACK);
    return w;
}
RoutineWait MakeRealSecondsWait(double seconds) {
    RoutineWait w{RoutineWait::Kind::RealSeconds};
    w.frame = Time::frameCount();
    w.until = Time::realtimeSinceStartup() + seconds * (1.0 - DEADLINE_SLACK);
    return w;
}
RoutineWait MakeFixedStepWait() {
    RoutineWait w{RoutineWait::Kind::FixedStep};
    w.frame = WorldCore::instance().fixedStepIndex();
    return w;
}
}  // namespace detail

namespace {
constexpr int PASS_START = -1;  // the first step, right where the routine is started
constexpr int PASS_FRAME = 0;
constexpr int PASS_FIXED = 1;
constexpr int PASS_END_OF_FRAME = 2;

using H = Routine::HandleType;

H Leaf(H root) {
    H h = root;
    while (h.promise().child) h = h.promise().child;
    return h;
}
H ParentOf(H root, H leaf) {
    H h = root;
    while (h.promise().child && h.promise().child != leaf) h = h.promise().child;
    return h.promise().child == leaf ? h : H{};
}
// A host that is gone or waiting for its destruction at the frame's end runs
// no routines any more, just as it gets no more frame hooks.
bool HostLive(ObjectId host) {
    auto* c = static_cast<Component*>(Object::Find(host));
    return c && !c->isDestroyPending();
}
void LogRoutineError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& ex) {
        Log::Error(std::string("a routine raised: ") + ex.what());
    } catch (...) {
        Log::Error("a routine raised an unknown exception");
    }
}
void DestroyChain(H root) {
    if (!root) return;
    DestroyChain(root.promise().child);
    root.destroy();
}

bool Ready(RoutineWait& w, int pass, long fixedStep) {
    using K = RoutineWait::Kind;
    if (pass == PASS_START) return w.kind == K::None;
    switch (w.kind) {
    case K::None: return true;
    case K::NextFrame: return pass == PASS_FRAME && Time::frameCount() > w.frame;
    case K::GameSeconds: return pass == PASS_FRAME && Time::frameCount() > w.frame && Time::time() >= w.until;
    case K::RealSeconds:
        return pass == PASS_FRAME && Time::frameCount() > w.frame && Time::realtimeSinceStartup() >= w.until;
    case K::EndOfFrame: return pass == PASS_END_OF_FRAME;
    case K::FixedStep:
        return pass == PASS_FIXED && fixedStep > w.frame;
    case K::Operation: return pass == PASS_FRAME && (!w.operation || w.operation->isDone());
    case K::Predicate: return pass == PASS_FRAME && (!w.predicate || w.predicate());
    case K::Child: return false;
    }
    return false;
}
}  // namespace

RoutineHandle WorldCore::StartRoutine(Component* host, Routine routine) {
    if (!host || !routine.valid()) return {};
    if (!host->sceneObject() || !host->sceneObject()->activeInHierarchy() || host->_destroyPending) {
        Log::Warning(std::string("a routine cannot start on an inactive or destroyed host: ") + host->typeName());
        return {};
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = _nextRoutineId++;
    entry->host = host->id();
    entry->root = routine.Release();
    uint64_t id = entry->id;
    _routines.push_back(std::move(entry));
    StepRoutine(_routines.size() - 1, PASS_START);
    return {id};
}

void WorldCore::StopRoutine(RoutineHandle handle) {
    for (auto& e : _routines)
        if (e->id == handle.id && !e->dead) {
            e->dead = true;
            _routinesDirty = true;
        }
}

void WorldCore::StopRoutinesOf(const Component* host) {
    if (_routines.empty()) return;
    ObjectId id = host->id();
    for (auto& e : _routines)
        if (e->host == id && !e->dead) {
            e->dead = true;
            _routinesDirty = true;
        }
}

bool WorldCore::StepRoutine(size_t index, int pass) {
    RoutineEntry* e = _routines[index].get();
    if (e->dead || e->running) return false;
    if (!HostLive(e->host)) {
        e->dead = true;
        _routinesDirty = true;
        return false;
    }
    H leaf = Leaf(e->root);
    bool ready = false;
    try {
        // Predicates and operations are the routine's own code; their failure ends it alone.
        ready = Ready(leaf.promise().wait, pass, _fixedStepIndex);
    } catch (...) {
        LogRoutineError(std::current_exception());
        e->dead = true;
        _routinesDirty = true;
        return true;
    }
    if (!ready) return false;
    e->running = true;
    for (;;) {
        leaf.promise().wait = {};
        leaf.resume();
        // The step may have stopped the routine or taken its host down; then it
        // goes no further: no child is started and no parent continues.
        if (!e->dead && !HostLive(e->host)) e->dead = true;
        if (!leaf.done()) {
            // Suspended on a child routine: run the child at once up to its first wait.
            if (leaf.promise().child && !e->dead) {
                leaf = leaf.promise().child;
                continue;
            }
            break;
        }
        if (std::exception_ptr error = leaf.promise().error) {
            LogRoutineError(error);
            e->dead = true;
            break;
        }
        if (leaf == e->root) {
            e->dead = true;
            break;
        }
        H parent = ParentOf(e->root, leaf);
        parent.promise().child = {};
        leaf.destroy();
        leaf = parent;  // the awaiting routine goes on in the same pass
        if (e->dead) break;
    }
    // Entries are held by pointer, so `e` survives routines started during the step.
    e->running = false;
    if (e->dead) _routinesDirty = true;
    return e->dead;
}

void WorldCore::ResumeRoutines(int pass) {
    size_t n = _routines.size();
    for (size_t i = 0; i < n && i < _routines.size(); ++i) StepRoutine(i, pass);
}

void WorldCore::ReapRoutines() {
    if (!_routinesDirty && !_quit) return;
    _routinesDirty = false;
    // Frames of stopped routines are freed here, never while they run, and only
    // once they are out of the list: a local's destructor in a freed frame may
    // start or stop routines.
    std::vector<std::unique_ptr<RoutineEntry>> doomed;
    for (auto& e : _routines)
        if (!e->running && (e->dead || !Object::Find(e->host))) doomed.push_back(std::move(e));
    std::erase(_routines, nullptr);
    for (auto& e : doomed) {
        e->dead = true;
        DestroyChain(std::exchange(e->root, {}));
    }
}

size_t WorldCore::routineCount() const {
    return std::count_if(_routines.begin(), _routines.end(), [](const auto& e) { return !e->dead; });
}

}  // namespace Engine
