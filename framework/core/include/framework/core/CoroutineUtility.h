#pragma once

#include <functional>

#include "engine/Routine.h"

namespace Korvel::Framework {

// Shortcuts onto GlobalCoroutine (made on demand). Once the app has begun to
// quit there is no host: nothing starts and Start returns an empty handle.
namespace CoroutineUtility {

// Starts `routine` on the host; the handle stops it again.
Engine::RoutineHandle Start(Engine::Routine routine);
// Stops a routine started with Start. Makes no host when there is none.
void Stop(Engine::RoutineHandle routine);

// Each calls `action` once, later; none can be cancelled except by destroying
// the host.
void WaitForEndOfFrame(std::function<void()> action);
void WaitForFixedUpdate(std::function<void()> action);
// Seconds of game time: the wait stretches when game time slows and stops while it is stopped.
void WaitForSeconds(float seconds, std::function<void()> action);
// Seconds of real time, whatever the time scale.
void WaitForSecondsRealtime(float seconds, std::function<void()> action);
// A wait drawn uniformly from [min, max], both ends included, by the engine's shared generator.
void WaitForSecondsWithRandomInterval(float min, float max, std::function<void()> action);

}  // namespace CoroutineUtility
}  // namespace Korvel::Framework
