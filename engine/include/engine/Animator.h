#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Object.h"
#include "engine/SettingsAsset.h"

namespace Engine {

class FieldVisitor;

// One animation an animator can play, as far as the rest of the program needs
// to know it: its name and how long one pass of it lasts.
struct AnimatorClip {
    std::string name;
    float length = 0;  // seconds

    void BindFields(FieldVisitor& v);
};

// The set of animations an animator plays, shared by every animator that
// names it. File: {"type": "Engine.AnimatorController", "fields": {"clips":
// [{"name": "Idle", "length": 1.5}, ...]}}. A length that is negative or not a
// number is refused with an error naming the clip.
class AnimatorController : public SettingsAsset {
    ENGINE_SETTINGS_ASSET(Engine.AnimatorController)

    std::vector<AnimatorClip> clips;

    // The first clip called `name`, or nullptr.
    const AnimatorClip* FindClip(const std::string& name) const;

    void BindFields(FieldVisitor& v) override;
};

// Plays the animations of its controller on its object. Only the controller is
// modelled so far: nothing is sampled or moved yet, so it takes no frame hooks.
class Animator : public Component {
    ENGINE_COMPONENT(Engine.Animator)

    Animator() : Component(false) {}

    Handle<AnimatorController> controller;

    void BindFields(FieldVisitor& v) override;
};

// Content type names "Engine.Animator" and "Engine.AnimatorController".
void RegisterAnimatorComponents();

}  // namespace Engine
