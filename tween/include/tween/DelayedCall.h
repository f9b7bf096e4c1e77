#pragma once

#include <functional>

#include "tween/Handle.h"

namespace Tween {

// Runs `call` once `seconds` have passed on `clock` (a wait of 0 or less runs
// it on the next update). The call counts as the delayed call's completion:
// it runs before the completion callback, and killing the delayed call first
// drops it.
Handle DelayedCall(float seconds, std::function<void()> call, Clock clock = Clock::Game);

}  // namespace Tween
