#pragma once

#include <cstdint>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace Engine {

class SceneObject;
class Transform;
class FieldVisitor;
class World;
class Texture;

// A piece of behaviour or data attached to a scene object. The hooks below are
// called by the engine in the order written down in CONVENTIONS.md. They do
// nothing here, so an override never calls them; a base class that does work
// in a hook seals it (final) and offers its own hook for derived classes.
struct ComponentRoles;

class Component : public Object {
public:
    ~Component() override;

    SceneObject* sceneObject() const { return _owner; }
    Transform* transform() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;

    // Routines hosted by this component. A routine starts at once (up to its
    // first wait). It is dropped when this component is destroyed or its object
    // is deactivated; disabling the component alone does not stop it.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Authored fields by name (scene files, templates, copies).
    virtual void BindFields(FieldVisitor&) {}
    // Adds the pictures this component draws, so that a scene's first frame
    // can have them decoded ahead on other cores. Only a hint: a picture left
    // out is decoded when first drawn.
    virtual void AddPicturesShown(std::vector<const Texture*>& /*pictures*/) const {}
    // The registered type name used in content files, e.g. "Korvel.Framework.MonoCallback".
    virtual const char* typeName() const;

    // Lifecycle state, for tests and the framework.
    bool hasCreated() const { return _created; }
    bool isDestroyPending() const { return _destroyPending; }

protected:
    // `wantsFrameHooks` false keeps data-only components (transforms, sprites)
    // out of the per-frame passes.
    explicit Component(bool wantsFrameHooks = true) : _wantsFrameHooks(wantsFrameHooks) {}

    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnFixedStep() {}
    virtual void OnDestroying() {}
    virtual void OnAppPause(bool /*paused*/) {}
    virtual void OnAppFocus(bool /*focused*/) {}
    virtual void OnAppQuit() {}

private:
    friend class SceneObject;
    friend class WorldCore;
    friend struct ComponentRoles;

    SceneObject* _owner = nullptr;
    bool _wantsFrameHooks;
    bool _enabled = true;
    bool _created = false;
    bool _enabledCalled = false;   // OnEnabled ran and OnDisabled has not yet
    bool _firstFrameDone = false;
    bool _firstFrameQueued = false;
    bool _destroyPending = false;
    bool _destroyHooksDone = false;
    bool _quitDone = false;
    // What the per-frame passes look for in it, worked out on first asking
    // (its type never changes); see ComponentRoles.
    mutable uint16_t _roles = 0;
    mutable int32_t _canvasDrawableOffset = 0;
};

}  // namespace Engine
