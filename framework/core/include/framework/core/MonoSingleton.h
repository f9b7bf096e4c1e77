#pragma once

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "framework/core/MonoCached.h"
#include "framework/core/SingletonService.h"

namespace Korvel::Framework {

// A component of which the app has at most one registered instance per type T
// (T derives from MonoSingleton<T> and names itself with ENGINE_COMPONENT).
//
// instance() returns the registered component, else the first active one found
// in the loaded scenes, else a new one on a new scene object named T::TYPE_NAME.
// A second component that is created while one is registered destroys its own
// scene object (at the end of the frame). Once the app has begun to quit,
// instance() is empty for every type that had a live component then.
//
// The returned pointer is for use right away; keep an Engine::Handle<T> to hold it.
template <class T>
class MonoSingleton : public MonoCached {
public:
    static T* instance() {
        if (s_applicationIsQuitting) return nullptr;
        if (T* found = Lookup()) return found;
        Instantiate();
        return s_instance.get();
    }

    // Makes a new component without looking for an existing one; instance()
    // calls it only when none was found.
    static void Instantiate() {
        Engine::SceneObject* object = Engine::SceneObject::Create(T::TYPE_NAME);
        T* added = object->template AddComponent<T>();
        s_instance = added;
    }

    // Neither searches nor creates.
    static bool hasInstance() { return static_cast<bool>(s_instance); }
    static bool isDestroyed() { return s_isDestroyed; }

    // Tests only: forgets the registration and both flags of this type, as at
    // process start. The static state outlives World::Reset, which tests call
    // between cases.
    static void ResetForTests() {
        s_instance.Reset();
        s_applicationIsQuitting = false;
        s_isDestroyed = false;
    }

protected:
    MonoSingleton() = default;

    // Keep the component across scene changes, under the "Singletons" root.
    virtual bool _dontDestroyOnLoad() const { return true; }

    // The base's own steps run in these sealed hooks, then the derived class's
    // OnSingleton* hook, so a derived class cannot skip or misorder them.
    void OnCreated() final {
        Register();
        OnSingletonCreated();
    }
    void OnDestroying() final {
        if (s_instance == Engine::Handle<T>(static_cast<T*>(this))) s_instance.Reset();
        s_isDestroyed = true;
        OnSingletonDestroying();
    }
    void OnAppQuit() final {
        s_instance.Reset();
        s_isDestroyed = true;
        s_applicationIsQuitting = true;
        OnSingletonQuit();
    }

    // Runs after registration, also on a rejected duplicate (whose object is
    // then already marked for destruction; sceneObject()->isDestroyPending()).
    virtual void OnSingletonCreated() {}
    // Runs after this component's registration was cleared.
    virtual void OnSingletonDestroying() {}
    // Runs after instance() has become empty for this type.
    virtual void OnSingletonQuit() {}

private:
    void Register() {
        T* self = static_cast<T*>(this);
        // Once quitting, every new component registers without a duplicate test.
        // The lookup here never creates: the creation hook of a component that
        // the search cannot see must not spawn yet another one.
        T* existing = s_applicationIsQuitting ? nullptr : Lookup();
        if (existing && existing != self) {
            // A duplicate. Destruction happens at the frame's end, so the
            // derived creation hook still runs.
            Engine::Destroy(sceneObject());
            return;
        }
        s_instance = self;
        s_isDestroyed = false;
        if (_dontDestroyOnLoad()) {
            Engine::SceneObject* object = sceneObject();
            // Only a root can be marked; a child is carried across by its new parent.
            if (!object->parent()) Engine::KeepAcrossScenes(object);
            object->SetParent(SingletonService::parent()->sceneObject(), true);
        }
    }

    // The registered component, or the first active one in the loaded scenes
    // (stored, found or not).
    static T* Lookup() {
        if (!s_instance) s_instance = Engine::FindFirstActive<T>();
        return s_instance.get();
    }

    static inline Engine::Handle<T> s_instance;
    static inline bool s_applicationIsQuitting = false;
    static inline bool s_isDestroyed = false;
};

}  // namespace Korvel::Framework
