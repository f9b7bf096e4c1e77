/*
 * Plays keyframed clips on a hierarchy of objects. Binding a controller reads its clips and throws
 * on bad lengths, key times or value sizes, so that sampling can index keys without checks. Play
 * picks a clip by name and shows its start, then OnFrame advances the clock and samples again
 * until the clip's length is reached. Sampling interpolates each track linearly and writes the
 * result straight into the target's component.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/FieldVisitor.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiGraphic.h"

namespace Engine {

namespace {
// Stream formatting keeps 1.5 as "1.5" in messages, where std::to_string would give "1.500000".
std::string Text(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// The property names accepted in content. A new property needs a row here and a case in
// ValueSizeFits, ValueSizeText and Sample.
constexpr EnumName<AnimatedProperty> PROPERTY_NAMES[] = {
    {"CanvasGroupAlpha", AnimatedProperty::CanvasGroupAlpha},
    {"ImageColor", AnimatedProperty::ImageColor},
    {"AnchoredPosition", AnimatedProperty::AnchoredPosition},
    {"Scale", AnimatedProperty::Scale},
};

// Must agree with the component indices Sample asks for, since ValueAt reads them without a bounds
// check.
bool ValueSizeFits(AnimatedProperty p, size_t n) {
    switch (p) {
        case AnimatedProperty::CanvasGroupAlpha: return n == 1;
        case AnimatedProperty::ImageColor: return n == 4;
        case AnimatedProperty::AnchoredPosition: return n == 2;
        case AnimatedProperty::Scale: return n == 1 || n == 3;
    }
    return false;
}

const char* ValueSizeText(AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::CanvasGroupAlpha: return "[alpha]";
        case AnimatedProperty::ImageColor: return "[r, g, b, a]";
        case AnimatedProperty::AnchoredPosition: return "[x, y]";
        case AnimatedProperty::Scale: return "[s] or [x, y, z]";
    }
    return "?";
}

// Component i of the track's value at `time`; keys hold at both ends.
float ValueAt(const AnimatorTrack& track, float time, size_t i) {
    // Needs at least one key, which AnimatorClip::BindFields enforces.
    const std::vector<AnimatorKey>& keys = track.keys;
    if (time <= keys.front().time) return keys.front().value[i];
    for (size_t k = 1; k < keys.size(); ++k) {
        const AnimatorKey& b = keys[k];
        // Stops at the first key at or after `time`. Where two keys share a time the value jumps:
        // exactly then the earlier key's value holds, just after it the later key's.
        if (time > b.time) continue;
        const AnimatorKey& a = keys[k - 1];
        float span = b.time - a.time;
        // With keys 0 at 0 s and 10 at 2 s, time 0.5 gives f = 0.25 and the value 2.5.
        float f = span > 0 ? (time - a.time) / span : 1;
        return a.value[i] + (b.value[i] - a.value[i]) * f;
    }
    return keys.back().value[i];
}
}  // namespace

void AnimatorKey::BindFields(FieldVisitor& v) {
    v.Field("time", time);
    v.Field("value", value);
}

void AnimatorTrack::BindFields(FieldVisitor& v) {
    v.Field("path", path);
    v.Field("property", property, PROPERTY_NAMES);
    v.Field("keys", keys);
}

void AnimatorClip::BindFields(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("length", length);
    v.Field("tracks", tracks);
    for (size_t t = 0; t < tracks.size(); ++t) {
        const AnimatorTrack& track = tracks[t];
        const std::string where = "clip \"" + name + "\", tracks[" + std::to_string(t) + "]";
        if (track.keys.empty()) throw std::invalid_argument(where + ": needs at least one key");
        for (size_t k = 0; k < track.keys.size(); ++k) {
            const AnimatorKey& key = track.keys[k];
            // Equal neighbouring times pass, which is how a track makes a sudden step. NaN and
            // infinite times are refused, as they would break the search in ValueAt.
            if (!std::isfinite(key.time) || (k > 0 && key.time < track.keys[k - 1].time))
                throw std::invalid_argument(where + ".keys[" + std::to_string(k) + "]: times must be numbers in increasing order");
            if (!ValueSizeFits(track.property, key.value.size()))
                throw std::invalid_argument(where + ".keys[" + std::to_string(k) + "]: value must be " +
                                            ValueSizeText(track.property));
        }
    }
}

const AnimatorClip* AnimatorController::FindClip(const std::string& name) const {
    // With duplicate names the first clip wins. The pointer leads into `clips`, so it holds only
    // while that vector is left unchanged.
    for (const AnimatorClip& clip : clips)
        if (clip.name == name) return &clip;
    return nullptr;
}

void AnimatorController::BindFields(FieldVisitor& v) {
    v.Field("clips", clips);
    for (size_t i = 0; i < clips.size(); ++i) {
        const float length = clips[i].length;
        // The negated comparison also catches NaN; infinity needs the second test. Zero is
        // allowed: such a clip shows its pose at time 0 and ends on the next frame.
        if (!(length >= 0) || !std::isfinite(length))
            throw std::invalid_argument("fields.clips[" + std::to_string(i) + "] (\"" + clips[i].name +
                                        "\"): length must be a number of seconds >= 0, got " + Text(length));
    }
}

void Animator::BindFields(FieldVisitor& v) {
    v.Field("controller", controller);
    v.Field("unscaledTime", unscaledTime);
}

bool Animator::Play(const std::string& state, float speed) {
    const AnimatorController* c = controller.get();
    const AnimatorClip* clip = c ? c->FindClip(state) : nullptr;
    // An unknown name or a missing controller leaves whatever was playing untouched.
    if (!clip) return false;
    _clip = clip;
    // Remembered so that OnFrame can tell when `controller` no longer is the one _clip points
    // into.
    _clipOwner = controller;
    _time = 0;
    SetSpeed(speed);
    _playing = true;
    // Applies the first pose at once instead of leaving the old one visible until the next
    // OnFrame.
    Sample(*clip, 0);
    return true;
}

const std::string& Animator::currentState() const {
    // Gives the returned reference something lasting to refer to when there is no clip.
    static const std::string none;
    return _clip && _clipOwner ? _clip->name : none;
}

void Animator::OnFrame() {
    // The clip lives in the controller asset; once that is gone or swapped
    // the pointer must not be followed.
    if (!_playing || !_clip || !_clipOwner || _clipOwner != controller) {
        _playing = false;
        return;
    }
    float dt = unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    // Capped so that the last sample falls exactly on the end: at 0.95 s of a 1 s clip, a step of
    // 0.1 samples 1, not 1.05.
    _time = std::min(_clip->length, _time + dt * _speed);
    Sample(*_clip, _time);
    // The final pose stays in place, and _clip is kept, so currentState still names the finished
    // clip.
    if (_time >= _clip->length) _playing = false;
}

void Animator::Sample(const AnimatorClip& clip, float time) {
    Transform* root = transform();
    for (const AnimatorTrack& track : clip.tracks) {
        // Paths are looked up anew at each sample and start from the animator's own object, which
        // an empty path means. A track without a target, or whose target lacks the component, is
        // skipped while the others still apply.
        Transform* target = track.path.empty() ? root : root->Find(track.path);
        if (!target) continue;
        SceneObject* object = target->sceneObject();
        switch (track.property) {
            case AnimatedProperty::CanvasGroupAlpha:
                if (auto* group = object->GetComponent<CanvasGroup>()) group->alpha = ValueAt(track, time, 0);
                break;
            case AnimatedProperty::ImageColor:
                if (auto* graphic = object->GetComponent<UiGraphic>())
                    graphic->color = Color{ValueAt(track, time, 0), ValueAt(track, time, 1), ValueAt(track, time, 2),
                                           ValueAt(track, time, 3)};
                break;
            case AnimatedProperty::AnchoredPosition:
                if (auto* rect = RectTransform::Of(object))
                    rect->SetAnchoredPosition(Vec2{ValueAt(track, time, 0), ValueAt(track, time, 1)});
                break;
            case AnimatedProperty::Scale: {
                // A single number scales all three axes alike; the form is read from the first
                // key.
                bool uniform = track.keys.front().value.size() == 1;
                float x = ValueAt(track, time, 0);
                target->SetLocalScale(uniform ? Vec3{x, x, x} : Vec3{x, ValueAt(track, time, 1), ValueAt(track, time, 2)});
                break;
            }
        }
    }
}

void RegisterAnimatorComponents() {
    ComponentRegistry::Register<AnimatorController>();
    ComponentRegistry::Register<Animator>();
}

}  // namespace Engine
