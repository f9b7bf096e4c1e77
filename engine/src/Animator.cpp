#include "engine/Animator.h"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/FieldVisitor.h"

namespace Engine {

namespace {
std::string Text(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
}  // namespace

void AnimatorClip::BindFields(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("length", length);
}

const AnimatorClip* AnimatorController::FindClip(const std::string& name) const {
    for (const AnimatorClip& clip : clips)
        if (clip.name == name) return &clip;
    return nullptr;
}

void AnimatorController::BindFields(FieldVisitor& v) {
    v.Field("clips", clips);
    for (size_t i = 0; i < clips.size(); ++i) {
        const float length = clips[i].length;
        if (!(length >= 0) || !std::isfinite(length))
            throw std::invalid_argument("fields.clips[" + std::to_string(i) + "] (\"" + clips[i].name +
                                        "\"): length must be a number of seconds >= 0, got " + Text(length));
    }
}

void Animator::BindFields(FieldVisitor& v) { v.Field("controller", controller); }

void RegisterAnimatorComponents() {
    ComponentRegistry::Register<AnimatorController>();
    ComponentRegistry::Register<Animator>();
}

}  // namespace Engine
