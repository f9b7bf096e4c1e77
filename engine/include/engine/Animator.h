#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Object.h"
#include "engine/SettingsAsset.h"

namespace Engine {

class FieldVisitor;

// What a track of a clip writes on its target object.
enum class AnimatedProperty {
    CanvasGroupAlpha,  // value [alpha] on the object's canvas group
    ImageColor,        // value [r, g, b, a] on the object's image (or other UI graphic)
    AnchoredPosition,  // value [x, y] on the object's rectangle transform
    Scale,             // value [x, y, z] (or [s] for all three) on the object's transform
};

// A value of a track at a moment of the clip, in seconds from its start.
struct AnimatorKey {
    float time = 0;
    std::vector<float> value;

    void BindFields(FieldVisitor& v);
};

// One property of one object, keyed over time and read between keys in a
// straight line; before the first key and after the last the nearest one holds.
struct AnimatorTrack {
    std::string path;  // child path from the animator's object ("" for itself)
    AnimatedProperty property = AnimatedProperty::Scale;
    std::vector<AnimatorKey> keys;  // in time order

    void BindFields(FieldVisitor& v);
};

// One animation an animator can play: its name, how long one pass lasts, and
// what it moves. A clip with no tracks only takes time.
struct AnimatorClip {
    std::string name;
    float length = 0;  // seconds
    std::vector<AnimatorTrack> tracks;

    void BindFields(FieldVisitor& v);
};

// The set of animations an animator plays, shared by every animator that
// names it; each clip is also the animator state of the same name. File:
//     {"type": "Engine.AnimatorController", "fields": {"clips": [
//        {"name": "FadeIn", "length": 0.5, "tracks": [
//           {"path": "Cover", "property": "CanvasGroupAlpha",
//            "keys": [{"time": 0, "value": [0]}, {"time": 0.5, "value": [1]}]}]}]}}
// A length that is negative or not a number, keys out of time order or a value
// of the wrong size for its property are refused with an error naming the clip.
class AnimatorController : public SettingsAsset {
    ENGINE_SETTINGS_ASSET(Engine.AnimatorController)

    std::vector<AnimatorClip> clips;

    // The first clip called `name`, or nullptr.
    const AnimatorClip* FindClip(const std::string& name) const;

    void BindFields(FieldVisitor& v) override;
};

// Plays the clips of its controller on its object and its children, one at a
// time, at a speed. A clip plays once and holds its last values. Authored
// fields: "controller", "unscaledTime" (true: runs on real time, so it goes on
// while the game's time scale is 0).
class Animator : public Component {
    ENGINE_COMPONENT(Engine.Animator)

    Handle<AnimatorController> controller;
    bool unscaledTime = false;

    // Starts the clip named `state` from its beginning (its first values are
    // written at once) at `speed` times its own pace; a speed of 0 holds it
    // at the start. False, and nothing changes, when there is no such clip.
    bool Play(const std::string& state, float speed = 1);
    const std::string& currentState() const;
    float speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed < 0 ? 0 : speed; }
    // Seconds into the current clip, in the clip's own time.
    float clipTime() const { return _time; }
    bool isPlaying() const { return _clip != nullptr && _playing; }

    // Writes the values of `clip` at `time` seconds on the animator's objects.
    void Sample(const AnimatorClip& clip, float time);

    void BindFields(FieldVisitor& v) override;

protected:
    void OnFrame() override;

private:
    const AnimatorClip* _clip = nullptr;
    Handle<AnimatorController> _clipOwner;  // the controller _clip belongs to
    float _time = 0;
    float _speed = 1;
    bool _playing = false;
};

// Content type names "Engine.Animator" and "Engine.AnimatorController".
void RegisterAnimatorComponents();

}  // namespace Engine
