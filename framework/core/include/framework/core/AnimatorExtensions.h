#pragma once

#include <string>

#include "engine/Animator.h"

namespace Korvel::Framework {

// Operations on animators (see ArrayExtensions.h for how extensions are written).
class AnimatorExtensions {
public:
    // The length in seconds of the first clip of the animator's controller
    // called `clipName`; 0 when there is none, or no controller. A null
    // animator throws std::invalid_argument.
    static float GetLength(const Engine::Animator* animator, const std::string& clipName);
};

}  // namespace Korvel::Framework
