#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"

namespace Engine {

// Destroys an object (with its children and components) or one component at
// the end of the current frame. From now on it is not updated again.
void Destroy(SceneObject* object);
void Destroy(Component* component);
// The immediate form, for tools and tests: hooks run and handles read empty at once.
void DestroyImmediate(SceneObject* object);
void DestroyImmediate(Component* component);
// Moves a root object (and its subtree) into the scene that survives scene changes.
void KeepAcrossScenes(SceneObject* object);

// Every active component of type T (or derived) in the loaded scenes, including
// the kept one; scenes in load order, then depth first in sibling order.
template <class T>
std::vector<T*> FindAllActive() {
    std::vector<T*> out;
    auto visit = [&](Scene s) {
        for (SceneObject* root : s.GetRootObjects()) root->GetComponentsInChildren<T>(out, false);
    };
    for (size_t i = 0; i < Scenes::loadedCount(); ++i) visit(Scenes::GetLoadedAt(i));
    visit(Scenes::kept());
    return out;
}
template <class T>
T* FindFirstActive() {
    auto all = FindAllActive<T>();
    return all.empty() ? nullptr : all.front();
}

// Where engine systems (tweens, web requests, audio) hook into the frame.
enum class FrameStage { BeforeHooks, AfterFrame, AfterLateFrame, EndOfFrame };

// The engine's world: scenes, objects, the per-frame passes and the routine
// scheduler. One per process; the frame loop drives it.
class World {
public:
    static World& instance();

    // The frame's passes, in the order the loop calls them.
    void RunSystems(FrameStage stage);
    void RunFirstFrameHooks();
    void RunFixedStep();
    void RunFrame();
    void RunLateFrame();
    void RunEndOfFrame();
    void CarryOutDestruction();
    void ProcessSceneLoads();
    // One whole frame: the clock, then every pass in order. `afterClock` runs
    // right after the clock has moved (input scripts, web requests); `draw`
    // between the late pass and the end of the frame. Tests pass neither.
    struct FrameCallbacks {
        const std::function<void()>& afterClock;
        const std::function<void()>& draw;
    };
    void Step(const FrameCallbacks* callbacks = nullptr);

    void SendPause(bool paused);
    void SendFocus(bool focused);
    // Quit hooks once on every live component, then everything is destroyed.
    void Quit();
    bool hasQuit() const { return _quit; }

    // Adds a frame system; returns an id for RemoveSystem.
    int AddSystem(FrameStage stage, std::function<void()> fn);
    void RemoveSystem(int id);

    // While a scope is open, new components and activations run no hooks; the
    // content loader opens one while it builds a copy, then calls Awaken.
    class BuildScope {
    public:
        BuildScope();
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;
    };
    bool isBuilding() const { return _buildDepth > 0; }
    void Awaken(SceneObject* root);

    // Destroys every scene and object and resets the clock-independent state (tests).
    void Reset();

    size_t routineCount() const;
    long fixedStepIndex() const { return _fixedStepIndex; }

    // Engine internals, called by scene objects, components, scenes and the
    // content loader; game code has no business here.
    struct SceneData;
    struct RoutineEntry;
    struct System;

    // Lifecycle helpers.
    void RequestDestroy(SceneObject* object);
    void RequestDestroy(Component* component);
    void Keep(SceneObject* object);
    void OnAttached(Component* c);
    void Enable(Component* c);
    void Disable(Component* c);
    void Create(Component* c);
    void RefreshActive(SceneObject* object);
    void QueueFirstFrame(Component* c);
    void MarkDestroyPending(SceneObject* object);
    void DestroyNow(SceneObject* object);
    void DestroyNow(Component* c);
    void DetachFromParent(SceneObject* object, std::unique_ptr<SceneObject>& out);
    std::vector<std::unique_ptr<SceneObject>>& RootsOf(int sceneHandle);
    SceneData* FindScene(int handle);
    SceneData& ActiveSceneData();
    Scene SwapInScene(const std::string& name);
    void UnloadScene(SceneData& scene);
    void FinishSupersededLoads();

    // Routines.
    RoutineHandle StartRoutine(Component* host, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(const Component* host);
    void ResumeRoutines(int pass);
    bool StepRoutine(size_t index, int pass);
    void ReapRoutines();

    template <class F>
    void SafeHook(Component* c, const char* hook, F&& call);

private:
    friend std::shared_ptr<SceneLoadOperation> Scenes::LoadAsync(std::string_view);
    friend Scene Scenes::CreateEmpty(std::string);
    friend Scene Scenes::LoadNow(std::string_view);
    friend Scene Scenes::active();
    friend bool Scenes::SetActive(Scene);
    friend size_t Scenes::loadedCount();
    friend Scene Scenes::GetLoadedAt(size_t);
    friend Scene Scenes::GetByName(std::string_view);
    friend Scene Scenes::kept();
    friend void Destroy(SceneObject*);
    friend void Destroy(Component*);
    friend void KeepAcrossScenes(SceneObject*);

    World();
    ~World();

    std::vector<std::unique_ptr<SceneData>> _scenes;
    int _activeScene = 0;
    int _keptScene = 0;
    int _nextSceneHandle = 1;
    std::vector<Component*> _behaviours;
    bool _behavioursDirty = false;
    std::vector<ObjectId> _firstFrameQueue;
    std::vector<ObjectId> _destroyQueue;
    std::vector<std::unique_ptr<RoutineEntry>> _routines;
    uint64_t _nextRoutineId = 1;
    bool _routinesDirty = false;
    long _fixedStepIndex = 0;
    std::vector<std::unique_ptr<System>> _systems;
    int _nextSystemId = 1;
    int _buildDepth = 0;
    bool _quit = false;
    std::shared_ptr<SceneLoadOperation> _pendingLoad;
    std::vector<std::shared_ptr<SceneLoadOperation>> _supersededLoads;
};

}  // namespace Engine
