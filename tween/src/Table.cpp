#include <exception>
#include <string>

#include "Internal.h"

#include "engine/audio/AudioSystem.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace Tween::Detail {

namespace {
// Clears an entry for reuse, keeping its generation and the capacity of its lists.
void Recycle(Node& n) {
    uint32_t generation = n.generation;
    std::vector<Placement> children = std::move(n.children);
    std::vector<Cue> cues = std::move(n.cues);
    children.clear();
    cues.clear();
    n = Node{};
    n.generation = generation;
    n.children = std::move(children);
    n.cues = std::move(cues);
}
}  // namespace

// Constant-initialised (empty vectors, zeros), so it exists before any static
// initialiser can make a tween. A libc++ older than 15 (the WebAssembly
// toolchain's) cannot make vectors at compile time; there it is initialised
// with its file, before main, and nothing makes a tween before main.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
Table Table::s_instance;
#else
constinit Table Table::s_instance;
#endif

void Table::EnsureRegistered() {
    if (_registered) return;
    _registered = true;
    // World::Reset keeps systems, so registering once per process is enough.
    Engine::World::instance().AddSystem(Engine::FrameStage::AfterFrame,
                                        [] { Table::instance().RunPass(UpdateStage::Frame); });
    Engine::World::instance().AddSystem(Engine::FrameStage::AfterLateFrame,
                                        [] { Table::instance().RunPass(UpdateStage::LateFrame); });
}

uint32_t Table::Create(Kind kind) {
    EnsureRegistered();
    if (_free.empty() && !_dead.empty() && _depth == 0) Flush();
    uint32_t slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        if (_used == _chunks.size() * CHUNK) _chunks.push_back(std::make_unique<Node[]>(CHUNK));
        slot = _used++;
    }
    Node& n = at(slot);
    n.alive = true;
    n.kind = kind;
    n.skipFrame = Engine::Time::frameCount();
    ++_live;
    _roots.push_back(slot);
    return slot;
}

Node* Table::Find(Ref r) {
    if (r.slot >= _used) return nullptr;
    Node& n = at(r.slot);
    return n.alive && n.generation == r.generation ? &n : nullptr;
}

void Table::Kill(uint32_t slot, bool runCallbacks) {
    Node& n = at(slot);
    if (!n.alive) return;
    n.alive = false;
    ++n.generation;
    ++n.stamp;
    --_live;
    _dead.push_back(slot);
    if (n.parent == NO_SLOT) _rootsDirty = true;
    ++_depth;
    for (size_t i = 0; i < n.children.size(); ++i) Kill(n.children[i].slot, runCallbacks);
    if (runCallbacks && OwnersAlive(n)) Invoke(n.onKill, dueTime());
    --_depth;
}

void Table::KillAll() {
    ++_depth;
    // Tweens made by kill callbacks are left alone, so this always ends.
    size_t count = _roots.size();
    for (size_t i = 0; i < count; ++i) {
        Node& n = at(_roots[i]);
        if (n.alive && n.parent == NO_SLOT) Kill(_roots[i], true);
    }
    --_depth;
}

void Table::Reset() {
    for (uint32_t slot = 0; slot < _used; ++slot) {
        Node& n = at(slot);
        if (n.alive) {
            n.alive = false;
            ++n.generation;
        }
        Recycle(n);
    }
    _free.clear();
    for (uint32_t slot = _used; slot-- > 0;) _free.push_back(slot);
    _dead.clear();
    _roots.clear();
    _live = 0;
    _depth = 0;
    _dueValid = false;
    _rootsDirty = false;
}

void Table::Shutdown() {
    Reset();
    _callbackBlocks.Release();
}

void Table::Flush() {
    if (_rootsDirty) {
        size_t kept = 0;
        for (uint32_t slot : _roots) {
            const Node& n = at(slot);
            if (n.alive && n.parent == NO_SLOT) _roots[kept++] = slot;
        }
        _roots.resize(kept);
        _rootsDirty = false;
    }
    for (uint32_t slot : _dead) {
        Recycle(at(slot));
        _free.push_back(slot);
    }
    _dead.clear();
}

void Table::RunPass(UpdateStage stage) {
    ++_depth;
    const long frame = Engine::Time::frameCount();
    const double game = Engine::Time::deltaTime();
    const double real = Engine::Time::unscaledDeltaTime();
    // Tweens made during the pass join the list but wait for the next frame.
    for (size_t i = 0; i < _roots.size(); ++i) {
        const uint32_t slot = _roots[i];
        Node& n = at(slot);
        if (!n.alive || n.parent != NO_SLOT || n.stage != stage) continue;
        if (!OwnersAlive(n)) {
            Kill(slot, false);
            continue;
        }
        if (!n.playing || n.skipFrame == frame) continue;
        const double dt = (n.clock == Clock::Real ? real : game) * n.timeScale;
        if (!(dt > 0)) continue;
        AdvanceRoot(slot, dt, real / dt);
    }
    --_depth;
    if (_depth == 0) Flush();
}

void Table::Invoke(Callback call, double dueTime) {
    if (!call || !*call) return;
    const bool hadDue = _dueValid;
    const double savedDue = _due;
    _dueValid = true;
    _due = dueTime;
    ++_depth;
    try {
        // Sounds a callback starts land on its due moment, not on the frame that noticed it.
        Engine::AudioMomentScope moment(dueTime);
        (*call)();
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("a tween callback raised: ") + e.what());
    } catch (...) {
        Engine::Log::Error("a tween callback raised an unknown exception");
    }
    --_depth;
    _dueValid = hadDue;
    _due = savedDue;
}

double Table::dueTime() const { return _dueValid ? _due : Engine::Time::unscaledTime(); }

}  // namespace Tween::Detail
