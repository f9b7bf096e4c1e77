#pragma once

#include <cstdint>

namespace Tween {

// How a tween with more than one pass plays its later passes.
enum class LoopStyle : uint8_t {
    Restart,      // every pass runs from the start value to the end value again
    Yoyo,         // odd passes run back from the end value to the start value
    Incremental,  // every pass starts where the previous one ended (start + n * change)
};

// Which clock advances a tween. Game time stops when the engine's time scale is 0;
// real time does not.
enum class Clock : uint8_t { Game, Real };

// Which frame pass advances a tween: right after the components' frame hooks,
// or right after their late-frame hooks.
enum class UpdateStage : uint8_t { Frame, LateFrame };

// How a rotation tween reads its end angles.
enum class AngleMode : uint8_t {
    Shortest,  // each axis turns the short way round to the end angle (at most 180 degrees)
    AsGiven,   // the angles are interpolated as written, so 0 to 720 turns twice
};

}  // namespace Tween
