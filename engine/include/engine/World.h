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

// The engine's world as the rest of the program sees it: the frame's passes,
// pause, focus and quit, frame systems, build scopes and the test reset. Its
// workings live in WorldCore, which only the engine's sources include.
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
    bool hasQuit() const;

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
    bool isBuilding() const;
    void Awaken(SceneObject* root);

    // Destroys every scene and object and resets the clock-independent state (tests).
    void Reset();

    size_t routineCount() const;
    long fixedStepIndex() const;

private:
    World() = default;
};

}  // namespace Engine
