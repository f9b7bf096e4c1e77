#pragma once

// The world's workings, shared by the engine's own sources only; game code
// sees World (engine/World.h).

#include <coroutine>
#include <memory>
#include <string>
#include <vector>

#include "engine/World.h"

namespace Engine {

// The world itself: scenes, objects, the per-frame passes and the routine
// scheduler, with the steps the engine's own sources take on them. One per
// process; World is its public face.
class WorldCore {
public:
    static WorldCore& instance();

    // The frame's passes, in the order the loop calls them.
    void RunSystems(FrameStage stage);
    void RunFirstFrameHooks();
    void RunFixedStep();
    void RunFrame();
    void RunLateFrame();
    void RunEndOfFrame();
    void CarryOutDestruction();
    void ProcessSceneLoads();
    using FrameCallbacks = World::FrameCallbacks;
    void Step(const FrameCallbacks* callbacks = nullptr);

    void SendPause(bool paused);
    void SendFocus(bool focused);
    // Quit hooks once on every live component, then everything is destroyed.
    void Quit();
    bool hasQuit() const { return _quit; }

    // Adds a frame system; returns an id for RemoveSystem.
    int AddSystem(FrameStage stage, std::function<void()> fn);
    void RemoveSystem(int id);

    // While a World::BuildScope is open, new components and activations run no hooks.
    bool isBuilding() const { return _buildDepth > 0; }
    void Awaken(SceneObject* root);

    // Destroys every scene and object and resets the clock-independent state (tests).
    void Reset();

    size_t routineCount() const;
    long fixedStepIndex() const { return _fixedStepIndex; }

    // Called by scene objects, components, scenes and the content loader.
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
    friend class World;

    WorldCore();
    ~WorldCore();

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

struct WorldCore::SceneData {
    int handle = 0;
    std::string name;
    int buildIndex = -1;
    bool loaded = false;
    std::vector<std::unique_ptr<SceneObject>> roots;
};

struct WorldCore::RoutineEntry {
    uint64_t id = 0;
    ObjectId host;
    Routine::HandleType root;
    bool dead = false;
    bool running = false;
};

Scenes::SceneBuilder& SceneBuilderRef();

}  // namespace Engine
