#include "framework/core/CoroutineUtility.h"

#include <utility>

#include "engine/Random.h"
#include "framework/core/GlobalCoroutine.h"

namespace Korvel::Framework::CoroutineUtility {

Engine::RoutineHandle Start(Engine::Routine routine) {
    GlobalCoroutine* host = GlobalCoroutine::instance();
    if (!host) return {};
    return host->StartRoutine(std::move(routine));
}

void Stop(Engine::RoutineHandle routine) {
    // A host that was destroyed must not be remade just to stop nothing. A live
    // registered host is still asked, even when a rejected duplicate has since
    // set the destroyed flag.
    if (GlobalCoroutine::isDestroyed() && !GlobalCoroutine::hasInstance()) return;
    if (GlobalCoroutine* host = GlobalCoroutine::instance()) host->StopRoutine(routine);
}

namespace {
template <class Instruction>
void StartOnHost(Instruction instruction, std::function<void()> action) {
    if (GlobalCoroutine* host = GlobalCoroutine::instance()) host->StartInstruction(instruction, std::move(action));
}
}  // namespace

void WaitForEndOfFrame(std::function<void()> action) {
    StartOnHost(WaitInstruction::EndOfFrame(), std::move(action));
}

void WaitForFixedUpdate(std::function<void()> action) {
    StartOnHost(WaitInstruction::NextFixedStep(), std::move(action));
}

void WaitForSeconds(float seconds, std::function<void()> action) {
    StartOnHost(WaitInstruction::GameSeconds(seconds), std::move(action));
}

void WaitForSecondsRealtime(float seconds, std::function<void()> action) {
    StartOnHost(CustomWaitInstruction::RealSeconds(seconds), std::move(action));
}

void WaitForSecondsWithRandomInterval(float min, float max, std::function<void()> action) {
    WaitForSeconds(Engine::Random::Range(min, max), std::move(action));
}

}  // namespace Korvel::Framework::CoroutineUtility
