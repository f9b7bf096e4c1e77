/*
 * Drives scene objects and their components through creation, frame passes, scene changes and
 * destruction. Step calls the passes in a fixed order; requests to destroy and pending loads wait
 * for its last two calls. Hooks run through SafeHook and may add or destroy things, so the loops
 * here either hold ids and look them up again, or walk by index over slots that are nulled first
 * and packed later by CarryOutDestruction. Flags on each component record which hooks have run,
 * and that keeps creation, enabling, first frame and destruction from being repeated or run out of
 * turn.
 */
#include "engine/World.h"

#include "engine/ContentError.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "WorldCore.h"

#include "engine/render/PictureDecodes.h"

namespace Engine {

// Pass numbers for the routine scheduler.
namespace {
constexpr int PASS_FRAME = 0;
constexpr int PASS_FIXED = 1;
constexpr int PASS_END_OF_FRAME = 2;

// Objects of a subtree, parent before children, as ids so that hooks that
// destroy things on the way cannot leave us holding dangling pointers.
void CollectSubtree(SceneObject* root, std::vector<ObjectId>& out) {
    out.push_back(root->id());
    for (size_t i = 0; i < root->childCount(); ++i) CollectSubtree(root->GetChild(i), out);
}
// Null means the object is gone. The cast is unchecked, so pass only ids that came from scene
// objects, such as those CollectSubtree gathers.
SceneObject* Live(ObjectId id) { return static_cast<SceneObject*>(Object::Find(id)); }
}  // namespace

WorldCore& WorldCore::instance() {
    static WorldCore* world = new WorldCore();  // never destroyed: objects may outlive static teardown order
    return *world;
}

WorldCore::WorldCore() { Reset(); }
WorldCore::~WorldCore() = default;

// An exception from one hook is logged and dropped, so the caller's loop goes on with the next
// component. Callers set their lifecycle flags before the call, so a hook that throws still counts
// as having run.
template <class F>
void WorldCore::SafeHook(Component* c, const char* hook, F&& call) {
    try {
        call();
    } catch (const ContentError&) {
        // Bad content is not one hook's trouble: it ends the run, as a bad
        // scene file does, with the file and the place in the message.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string(c->typeName()) + "." + hook + " on '" + (c->sceneObject() ? c->sceneObject()->name() : "") +
                   "' raised: " + e.what());
    } catch (...) {
        Log::Error(std::string(c->typeName()) + "." + hook + " raised an unknown exception");
    }
}

// ---- scenes -----------------------------------------------------------------

WorldCore::SceneData* WorldCore::FindScene(int handle) {
    // Unloaded scenes that are not yet forgotten are found too, so callers that need a live one
    // test loaded themselves. Scenes are held by unique_ptr, so the returned pointer survives
    // growth of the list, though not removal of the scene.
    for (auto& s : _scenes)
        if (s->handle == handle) return s.get();
    return nullptr;
}

WorldCore::SceneData& WorldCore::ActiveSceneData() {
    SceneData* s = FindScene(_activeScene);
    // Reset leaves the active handle at 0, which matches no scene because handles start at 1.
    if (!s || !s->loaded) {
        // Objects made before any scene exists go into an untitled one.
        Scene made = Scenes::CreateEmpty("Untitled");
        s = FindScene(made.handle());
    }
    return *s;
}

std::vector<std::unique_ptr<SceneObject>>& WorldCore::RootsOf(int sceneHandle) {
    SceneData* s = FindScene(sceneHandle);
    if (!s) throw std::logic_error("scene object in an unknown scene");
    return s->roots;
}

// Destroys the roots at once, with their hooks, but leaves the SceneData in the list with loaded
// cleared. Taking the entry out is up to the caller.
void WorldCore::UnloadScene(SceneData& scene) {
    // Roots from the last to the first, so later objects go before earlier ones.
    while (!scene.roots.empty()) DestroyNow(scene.roots.back().get());
    scene.loaded = false;
}

// Destroys the loaded scenes except the kept one, registers and activates the new one, builds it
// with hooks held back, wakes it, and then tells the listeners.
Scene WorldCore::SwapInScene(const std::string& name) {
    Scene previous(_activeScene);
    for (auto& s : _scenes)
        if (s->loaded && s->handle != _keptScene) UnloadScene(*s);

    auto data = std::make_unique<SceneData>();
    data->handle = _nextSceneHandle++;
    data->name = name;
    const auto& list = Scenes::buildList();
    auto it = std::find(list.begin(), list.end(), name);
    // The position in the build list, or -1 for a name that is not listed: with a list of "Menu"
    // and "Game", "Game" gets 1.
    data->buildIndex = it == list.end() ? -1 : static_cast<int>(it - list.begin());
    data->loaded = true;
    int handle = data->handle;
    _scenes.push_back(std::move(data));
    // Set before the builder runs, so code that asks for the active scene while building gets the
    // new one.
    _activeScene = handle;
    Scene next(handle);
    {
        // This scope has to close before the Awaken loop below, because Awaken returns at once
        // while _buildDepth is above zero. Hooks thus start when the whole scene is in place.
        World::BuildScope scope;
        if (SceneBuilderRef()) SceneBuilderRef()(next, name);
    }
    for (SceneObject* root : next.GetRootObjects()) Awaken(root);
    // The first frame draws everything the scene shows: have the pictures
    // decoding on other cores while the rest of the load and start-up runs.
    PictureDecodes::StartFor(next);
    // Unloaded scenes are forgotten only after listeners have seen them, so the
    // previous scene can still tell its name.
    struct Forget {
        WorldCore& w;
        // Being a destructor, this also runs when a listener throws.
        ~Forget() {
            std::erase_if(w._scenes, [&](const std::unique_ptr<SceneData>& s) { return !s->loaded && s->handle != w._keptScene; });
        }
    } forget{*this};
    Scenes::activeSceneChanged().Invoke(previous, next);
    return next;
}

void WorldCore::ProcessSceneLoads() {
    if (!_pendingLoad) return;
    SceneLoadOperation& op = *_pendingLoad;
    if (op._framesLeft > 0) {
        --op._framesLeft;
        op._progress = std::min(0.9f, op._progress + 0.3f);
        return;
    }
    op._progress = 0.9f;
    // The load stays pending at 0.9 and is looked at again on the next call until activation is
    // allowed.
    if (!op._allowActivation) return;
    auto keep = _pendingLoad;
    // Cleared before the swap, so that a load put here by a hook or listener during SwapInScene is
    // not wiped afterwards. The local copy keeps the operation alive meanwhile.
    _pendingLoad.reset();
    SwapInScene(keep->_name);
    _supersededLoads.push_back(std::move(keep));
    FinishSupersededLoads();
}

void WorldCore::FinishSupersededLoads() {
    // The list is moved out first, so a completed listener that leads to another entry being added
    // does not disturb this loop.
    auto finished = std::move(_supersededLoads);
    _supersededLoads.clear();
    for (auto& op : finished) {
        op->_progress = 1.0f;
        op->_done = true;
        op->completed.Invoke();
    }
}

// ---- lifecycle ----------------------------------------------------------------

void WorldCore::OnAttached(Component* c) {
    // Registered even during a build, when the hooks are skipped; Awaken runs those later.
    if (c->_wantsFrameHooks) _behaviours.push_back(c);
    if (_buildDepth > 0) return;
    if (c->sceneObject()->activeInHierarchy()) {
        Create(c);
        if (c->_enabled && Object::Find(c->id())) Enable(c);
    }
}

void WorldCore::Create(Component* c) {
    if (c->_created) return;
    // Set before the hook, so a hook that leads back here does not run OnCreated twice.
    c->_created = true;
    SafeHook(c, "OnCreated", [&] { c->OnCreated(); });
}

// Pairs with Disable through _enabledCalled: a second Enable without a Disable between them does
// nothing. Anything already marked for destruction is no longer enabled.
void WorldCore::Enable(Component* c) {
    if (c->_enabledCalled || c->_destroyPending) return;
    c->_enabledCalled = true;
    QueueFirstFrame(c);
    SafeHook(c, "OnEnabled", [&] { c->OnEnabled(); });
}

void WorldCore::Disable(Component* c) {
    if (!c->_enabledCalled) return;
    c->_enabledCalled = false;
    SafeHook(c, "OnDisabled", [&] { c->OnDisabled(); });
}

// Puts a component in line for OnFirstFrame, which it gets once in its life. _firstFrameQueued
// prevents double entries when it is switched off and on while waiting; _firstFrameDone prevents a
// repeat after the hook has run.
void WorldCore::QueueFirstFrame(Component* c) {
    if (!c->_wantsFrameHooks || c->_firstFrameDone || c->_firstFrameQueued) return;
    c->_firstFrameQueued = true;
    _firstFrameQueue.push_back(c->id());
}

// Runs the creation and enabling hooks that a build held back, parents before children. Each
// component gets OnCreated and then OnEnabled before the next one starts; objects that are
// inactive at their turn are passed over and get theirs from RefreshActive when they become
// active.
void WorldCore::Awaken(SceneObject* root) {
    if (_buildDepth > 0 || !root) return;
    std::vector<ObjectId> objects;
    CollectSubtree(root, objects);
    for (ObjectId id : objects) {
        SceneObject* o = Live(id);
        if (!o || !o->activeInHierarchy()) continue;
        // Components may be added by hooks on the way; those run their own hooks.
        for (size_t i = 0; (o = Live(id)) && i < o->_components.size(); ++i) {
            Component* c = o->_components[i].get();
            ObjectId cid = c->id();
            Create(c);
            // OnCreated may have destroyed the component or its object, or switched either off, so
            // existence is checked before any field is read.
            if (Object::Find(cid) && c->_enabled && Live(id) && o->activeInHierarchy()) Enable(c);
        }
    }
}

// Brings the active state of a subtree in line after a change of the object's own flag or of its
// parent, then runs the hooks that follow from it.
void WorldCore::RefreshActive(SceneObject* object) {
    bool parentActive = !object->_parent || object->_parent->_activeInHierarchy;
    bool now = object->_activeSelf && parentActive;
    if (now == object->_activeInHierarchy) return;

    std::vector<ObjectId> changed;
    // Flags first for the whole subtree, hooks after, so hooks see a settled hierarchy.
    auto mark = [&](auto&& self, SceneObject* o, bool active) -> void {
        bool want = active && o->_activeSelf;
        // A child whose state does not change cuts off its whole branch. If a parent is switched
        // on and a child is switched off by its own flag, the child stays inactive and so does
        // everything below it.
        if (o != object && want == o->_activeInHierarchy) return;
        o->_activeInHierarchy = want;
        changed.push_back(o->id());
        for (auto& child : o->_children) self(self, child.get(), want);
    };
    mark(mark, object, now);
    if (_buildDepth > 0) return;

    for (ObjectId id : changed) {
        SceneObject* o = Live(id);
        if (!o) continue;
        for (size_t i = 0; (o = Live(id)) && i < o->_components.size(); ++i) {
            Component* c = o->_components[i].get();
            ObjectId cid = c->id();
            if (now) {
                Create(c);
                // An earlier hook may have turned the object off again, so the current flag
                // decides and not the one recorded during marking.
                if (Object::Find(cid) && c->_enabled && o->_activeInHierarchy) Enable(c);
            } else {
                StopRoutinesOf(c);
                Disable(c);
            }
        }
    }
}

// Components whose turn comes while inactive keep their place and their queued flag. With A
// active, B hidden and C active, A and C run, B moves to slot 0 and the queue shrinks to one
// entry.
void WorldCore::RunFirstFrameHooks() {
    // The queue may grow while hooks run; those newcomers get their turn too.
    // Components still waiting (inactive ones) are packed to the front in place,
    // so a hidden object waiting all session costs nothing per frame.
    size_t kept = 0;
    for (size_t i = 0; i < _firstFrameQueue.size(); ++i) {
        auto* c = static_cast<Component*>(Object::Find(_firstFrameQueue[i]));
        if (!c || c->_destroyPending) continue;
        if (!c->isActiveAndEnabled()) {
            _firstFrameQueue[kept++] = c->id();
            continue;
        }
        // Both flags change before the hook, and _firstFrameDone is what lets the frame passes
        // call this component from now on.
        c->_firstFrameQueued = false;
        c->_firstFrameDone = true;
        SafeHook(c, "OnFirstFrame", [&] { c->OnFirstFrame(); });
    }
    _firstFrameQueue.resize(kept);
}

void WorldCore::RunFixedStep() {
    // Counted before the hooks, so they read the number of the step they are in.
    ++_fixedStepIndex;
    // The count is taken up front, so components added by a hook wait for the next pass. Slots can
    // turn null during the loop but the list is not packed here, which keeps the indexes good.
    size_t n = _behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _behaviours[i];
        if (c && c->_firstFrameDone && c->isActiveAndEnabled()) SafeHook(c, "OnFixedStep", [&] { c->OnFixedStep(); });
    }
    ResumeRoutines(PASS_FIXED);
}

void WorldCore::RunFrame() {
    size_t n = _behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _behaviours[i];
        if (c && c->_firstFrameDone && c->isActiveAndEnabled()) SafeHook(c, "OnFrame", [&] { c->OnFrame(); });
    }
    // Routines resume after the OnFrame hooks and so see what those did this frame.
    ResumeRoutines(PASS_FRAME);
}

void WorldCore::RunLateFrame() {
    size_t n = _behaviours.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _behaviours[i];
        if (c && c->_firstFrameDone && c->isActiveAndEnabled()) SafeHook(c, "OnLateFrame", [&] { c->OnLateFrame(); });
    }
}

void WorldCore::RunEndOfFrame() { ResumeRoutines(PASS_END_OF_FRAME); }

// One whole frame. First-frame hooks come before the fixed steps and OnFrame because those skip
// components that have not had theirs; a component created during OnFrame therefore starts next
// frame. Destruction follows drawing, so objects queued during the frame can still be drawn, and a
// pending scene load comes last, when no pass is under way.
void WorldCore::Step(const FrameCallbacks* cb) {
    TimeControl::BeginFrame();
    if (cb && cb->afterClock) cb->afterClock();
    RunSystems(FrameStage::BeforeHooks);
    RunFirstFrameHooks();
    while (TimeControl::TakeFixedStep()) RunFixedStep();
    RunFrame();
    RunSystems(FrameStage::AfterFrame);
    RunLateFrame();
    RunSystems(FrameStage::AfterLateFrame);
    if (cb && cb->draw) cb->draw();
    RunEndOfFrame();
    RunSystems(FrameStage::EndOfFrame);
    CarryOutDestruction();
    ProcessSceneLoads();
}

// Unlike the frame passes this does not ask whether a component is active: hidden and disabled
// ones are told too, provided they were created.
void WorldCore::SendPause(bool paused) {
    for (size_t i = 0; i < _behaviours.size(); ++i)
        if (Component* c = _behaviours[i]; c && c->_created && !c->_destroyHooksDone)
            SafeHook(c, "OnAppPause", [&] { c->OnAppPause(paused); });
}

void WorldCore::SendFocus(bool focused) {
    for (size_t i = 0; i < _behaviours.size(); ++i)
        if (Component* c = _behaviours[i]; c && c->_created && !c->_destroyHooksDone)
            SafeHook(c, "OnAppFocus", [&] { c->OnAppFocus(focused); });
}

// The quit hooks go out while the world is still whole; then the loaded scenes go, the kept one
// included. Later calls do nothing until Reset clears the flag.
void WorldCore::Quit() {
    if (_quit) return;
    _quit = true;
    for (size_t i = 0; i < _behaviours.size(); ++i) {
        Component* c = _behaviours[i];
        if (c && c->_created && !c->_destroyHooksDone && !c->_quitDone) {
            c->_quitDone = true;
            SafeHook(c, "OnAppQuit", [&] { c->OnAppQuit(); });
        }
    }
    for (auto& s : _scenes)
        if (s->loaded) UnloadScene(*s);
    CarryOutDestruction();
    ReapRoutines();
}

// ---- destruction ------------------------------------------------------------------

void WorldCore::MarkDestroyPending(SceneObject* object) {
    // The flag blocks further RequestDestroy calls, enabling and the first-frame hook.
    object->_destroyPending = true;
    for (auto& c : object->_components) c->_destroyPending = true;
    for (auto& child : object->_children) MarkDestroyPending(child.get());
}

// Hands ownership to the caller through out, so the object lives until that pointer is dropped.
void WorldCore::DetachFromParent(SceneObject* object, std::unique_ptr<SceneObject>& out) {
    auto& list = object->SiblingList();
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == object; });
    if (it == list.end()) throw std::logic_error("scene object missing from its parent's children");
    out = std::move(*it);
    list.erase(it);
}

// Destroys an object and everything below it at once. The hooks run while the subtree is still
// attached and whole; memory is released at the end.
void WorldCore::DestroyNow(SceneObject* object) {
    ObjectId rootId = object->id();
    MarkDestroyPending(object);
    std::vector<ObjectId> objects;
    CollectSubtree(object, objects);
    // All disabled hooks first, then all destruction hooks, parent before children.
    for (int phase = 0; phase < 2; ++phase) {
        for (ObjectId id : objects) {
            // The object is looked up again for each component, since the hook before may have
            // destroyed it or changed its component list.
            for (size_t i = 0; SceneObject* o = Live(id); ++i) {
                if (i >= o->_components.size()) break;
                Component* c = o->_components[i].get();
                if (phase == 0) {
                    StopRoutinesOf(c);
                    Disable(c);
                } else if (!c->_destroyHooksDone) {
                    // Set before the hook, so one that destroys the same object again does not get
                    // a second OnDestroying. Components that were never created get none.
                    c->_destroyHooksDone = true;
                    if (c->_created) SafeHook(c, "OnDestroying", [&] { c->OnDestroying(); });
                }
            }
        }
    }
    SceneObject* root = Live(rootId);
    if (!root) return;  // a hook already took it down
    std::unique_ptr<SceneObject> owned;
    DetachFromParent(root, owned);
    for (ObjectId id : objects)
        if (SceneObject* o = Live(id))
            for (auto& c : o->_components) {
                auto it = std::find(_behaviours.begin(), _behaviours.end(), c.get());
                // The slot is nulled rather than erased, as a pass may be walking the list by
                // index right now.
                if (it != _behaviours.end()) { *it = nullptr; _behavioursDirty = true; }
            }
    owned.reset();
}

void WorldCore::DestroyNow(Component* c) {
    if (dynamic_cast<Transform*>(c)) {
        Log::Warning("a transform cannot be destroyed on its own; destroy its scene object");
        return;
    }
    ObjectId id = c->id();
    c->_destroyPending = true;
    StopRoutinesOf(c);
    Disable(c);
    if (Object::Find(id) && !c->_destroyHooksDone) {
        c->_destroyHooksDone = true;
        if (c->_created) SafeHook(c, "OnDestroying", [&] { c->OnDestroying(); });
    }
    // OnDisabled or OnDestroying may have destroyed the component already, and then c must not be
    // touched again.
    if (!Object::Find(id)) return;
    auto it = std::find(_behaviours.begin(), _behaviours.end(), c);
    if (it != _behaviours.end()) { *it = nullptr; _behavioursDirty = true; }
    auto& list = c->sceneObject()->_components;
    auto own = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
    if (own != list.end()) {
        // Taken out of the list before it dies, so its destructor runs when the object no longer
        // lists it.
        std::unique_ptr<Component> doomed = std::move(*own);
        list.erase(own);
    }
}

void WorldCore::CarryOutDestruction() {
    // Destruction hooks may destroy more; keep going until the queue is dry.
    for (size_t i = 0; i < _destroyQueue.size(); ++i) {
        Object* o = Object::Find(_destroyQueue[i]);
        // An id may be dead by now: if a component was queued before its object's parent was
        // destroyed directly, there is nothing left to do for it.
        if (!o) continue;
        if (auto* so = dynamic_cast<SceneObject*>(o)) DestroyNow(so);
        else if (auto* c = dynamic_cast<Component*>(o)) DestroyNow(c);
    }
    _destroyQueue.clear();
    if (_behavioursDirty) {
        // The nulled slots are packed here, after the frame passes have finished with their
        // indexes.
        std::erase(_behaviours, nullptr);
        _behavioursDirty = false;
    }
    if (_routinesDirty) ReapRoutines();
}

// Queues the object for the end of the frame. A component queued first and its object second are
// handled in that order; the other way round, the component is already flagged and is not queued.
void WorldCore::RequestDestroy(SceneObject* object) {
    if (!object || object->_destroyPending) return;
    MarkDestroyPending(object);
    _destroyQueue.push_back(object->id());
}

void WorldCore::RequestDestroy(Component* component) {
    if (!component || component->_destroyPending) return;
    if (dynamic_cast<Transform*>(component)) {
        Log::Warning("a transform cannot be destroyed on its own; destroy its scene object");
        return;
    }
    component->_destroyPending = true;
    _destroyQueue.push_back(component->id());
}

void Destroy(SceneObject* object) { WorldCore::instance().RequestDestroy(object); }
void Destroy(Component* component) { WorldCore::instance().RequestDestroy(component); }

// Skips the queue and runs the destruction hooks before returning. If the object was queued as
// well, its id is found dead later and passed over.
void DestroyImmediate(SceneObject* object) {
    if (object) WorldCore::instance().DestroyNow(object);
}

void DestroyImmediate(Component* component) {
    if (component) WorldCore::instance().DestroyNow(component);
}

void KeepAcrossScenes(SceneObject* object) { WorldCore::instance().Keep(object); }

// Moves a root object into the scene that SwapInScene leaves loaded. Only ownership moves, so
// pointers and ids of the object stay valid.
void WorldCore::Keep(SceneObject* object) {
    if (!object) return;
    WorldCore& w = *this;
    if (object->parent()) {
        Log::Warning("only root objects can be kept across scene changes: '" + object->name() + "'");
        return;
    }
    if (object->_sceneHandle == w._keptScene) return;
    std::unique_ptr<SceneObject> owned;
    w.DetachFromParent(object, owned);
    // The whole subtree gets the new handle, since each object stores its own.
    auto setScene = [&](auto&& self, SceneObject* o) -> void {
        o->_sceneHandle = w._keptScene;
        for (auto& c : o->_children) self(self, c.get());
    };
    setScene(setScene, object);
    w.RootsOf(w._keptScene).push_back(std::move(owned));
}

// ---- systems ------------------------------------------------------------------------

struct WorldCore::System {
    int id;
    FrameStage stage;
    std::function<void()> fn;
};

int WorldCore::AddSystem(FrameStage stage, std::function<void()> fn) {
    int id = _nextSystemId++;
    _systems.push_back(std::make_unique<System>(System{id, stage, std::move(fn)}));
    return id;
}

void WorldCore::RemoveSystem(int id) {
    // The entry stays with an empty function, which RunSystems skips, so removal during a pass
    // does not shift the others.
    for (auto& s : _systems)
        if (s && s->id == id) s->fn = nullptr;
}

void WorldCore::RunSystems(FrameStage stage) {
    // The size is read on every turn, so a system added by another one for this stage still runs
    // in this pass.
    for (size_t i = 0; i < _systems.size(); ++i)
        if (_systems[i]->stage == stage && _systems[i]->fn) _systems[i]->fn();
}

// ---- build scopes and reset ------------------------------------------------------------


void WorldCore::Reset() {
    _quit = false;
    for (auto& s : _scenes)
        if (s->loaded) UnloadScene(*s);
    // Clears what the unloading left behind, queued ids and nulled slots, before the lists are
    // emptied.
    CarryOutDestruction();
    ReapRoutines();
    _scenes.clear();
    _behaviours.clear();
    _firstFrameQueue.clear();
    _destroyQueue.clear();
    _pendingLoad.reset();
    _supersededLoads.clear();
    _fixedStepIndex = 0;
    _buildDepth = 0;
    auto kept = std::make_unique<SceneData>();
    kept->handle = _nextSceneHandle++;
    kept->name = "KeptAcrossScenes";
    kept->loaded = true;
    // The kept scene exists from here on, so Keep can rely on RootsOf finding it.
    _keptScene = kept->handle;
    _scenes.push_back(std::move(kept));
    _activeScene = 0;
}

}  // namespace Engine
