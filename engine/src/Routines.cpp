#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Time.h"
#include "WorldInternals.h"

namespace Engine {

namespace detail {
RoutineWait MakeFrameWait() {
    RoutineWait w{RoutineWait::Kind::NextFrame};
    w.frame = Time::frameCount();
    return w;
}
RoutineWait MakeGameSecondsWait(double seconds) {
    RoutineWait w{RoutineWait::Kind::GameSeconds};
    w.frame = Time::frameCount();
    w.until = Time::time() + seconds;
    return w;
}
RoutineWait MakeRealSecondsWait(double seconds) {
    RoutineWait w{RoutineWait::Kind::RealSeconds};
    w.frame = Time::frameCount();
    w.until = Time::realtimeSinceStartup() + seconds;
    return w;
}
RoutineWait MakeFixedStepWait() {
    RoutineWait w{RoutineWait::Kind::FixedStep};
    w.frame = World::instance().fixedStepIndex();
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

RoutineHandle World::StartRoutine(Component* host, Routine routine) {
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

void World::StopRoutine(RoutineHandle handle) {
    for (auto& e : _routines)
        if (e->id == handle.id && !e->dead) {
            e->dead = true;
            _routinesDirty = true;
        }
}

void World::StopRoutinesOf(const Component* host) {
    if (_routines.empty()) return;
    ObjectId id = host->id();
    for (auto& e : _routines)
        if (e->host == id && !e->dead) {
            e->dead = true;
            _routinesDirty = true;
        }
}

bool World::StepRoutine(size_t index, int pass) {
    RoutineEntry* e = _routines[index].get();
    if (e->dead || e->running) return false;
    if (!Object::Find(e->host)) {
        e->dead = true;
        _routinesDirty = true;
        return false;
    }
    H leaf = Leaf(e->root);
    if (!Ready(leaf.promise().wait, pass, _fixedStepIndex)) return false;
    e->running = true;
    for (;;) {
        leaf.promise().wait = {};
        leaf.resume();
        if (!leaf.done()) {
            // Suspended on a child routine: run the child at once up to its first wait.
            if (leaf.promise().child) {
                leaf = leaf.promise().child;
                continue;
            }
            break;
        }
        std::exception_ptr error = leaf.promise().error;
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& ex) {
                Log::Error(std::string("a routine raised: ") + ex.what());
            } catch (...) {
                Log::Error("a routine raised an unknown exception");
            }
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
    // The entry may have moved if the routine started others; find it again by id.
    e->running = false;
    if (e->dead) _routinesDirty = true;
    return e->dead;
}

void World::ResumeRoutines(int pass) {
    size_t n = _routines.size();
    for (size_t i = 0; i < n && i < _routines.size(); ++i) StepRoutine(i, pass);
}

void World::ReapRoutines() {
    if (!_routinesDirty && !_quit) return;
    // Frames of stopped routines are freed here, never while they run.
    for (auto& e : _routines)
        if ((e->dead || !Object::Find(e->host)) && !e->running) {
            DestroyChain(e->root);
            e->root = {};
            e->dead = true;
        }
    std::erase_if(_routines, [](const std::unique_ptr<RoutineEntry>& e) { return e->dead && !e->running; });
    _routinesDirty = false;
}

size_t World::routineCount() const {
    return std::count_if(_routines.begin(), _routines.end(), [](const auto& e) { return !e->dead; });
}

}  // namespace Engine
