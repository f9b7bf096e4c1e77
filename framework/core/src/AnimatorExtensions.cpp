/*
 * Looks up how long an animator's clip is, by clip name: a null animator throws, while a missing
 * controller or an unknown clip gives 0.
 */
#include "framework/core/AnimatorExtensions.h"

#include <stdexcept>

namespace Korvel::Framework {

float AnimatorExtensions::GetLength(const Engine::Animator* animator, const std::string& clipName) {
    if (!animator) throw std::invalid_argument("AnimatorExtensions::GetLength: no animator");
    const Engine::AnimatorController* controller = animator->controller.get();
    if (!controller) return 0;
    const Engine::AnimatorClip* clip = controller->FindClip(clipName);
    return clip ? clip->length : 0;
}

}  // namespace Korvel::Framework
