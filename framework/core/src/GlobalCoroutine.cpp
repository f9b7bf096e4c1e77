/*
 * Runs an action once after a wait, as a routine on this object. StartInstruction rejects an empty
 * action, then starts RunActionAfterInstruction, which awaits what the instruction describes and
 * calls the action. The overloads differ in what they wait on: CustomWaitInstruction counts real
 * seconds, WaitInstruction follows frames, fixed steps or game time.
 */
#include "framework/core/GlobalCoroutine.h"

#include <stdexcept>
#include <utility>

namespace Korvel::Framework {

namespace {
void RequireAction(const std::function<void()>& action) {
    if (!action) throw std::invalid_argument("GlobalCoroutine.StartInstruction needs an action");
}
}  // namespace

void GlobalCoroutine::StartInstruction(WaitInstruction instruction, std::function<void()> action) {
    // Checked before the routine starts, so the caller gets the exception; an empty action would
    // otherwise throw only after the wait, inside the routine.
    RequireAction(action);
    StartRoutine(RunActionAfterInstruction(instruction, std::move(action)));
}

void GlobalCoroutine::StartInstruction(CustomWaitInstruction instruction, std::function<void()> action) {
    RequireAction(action);
    StartRoutine(RunActionAfterInstruction(instruction, std::move(action)));
}

// The parameters live in the routine's frame, so they outlive the caller's.
Engine::Routine GlobalCoroutine::RunActionAfterInstruction(WaitInstruction instruction, std::function<void()> action) {
    switch (instruction.kind()) {
    case WaitInstruction::Kind::EndOfFrame: co_await Engine::EndOfFrame(); break;
    case WaitInstruction::Kind::NextFixedStep: co_await Engine::NextFixedStep(); break;
    case WaitInstruction::Kind::GameSeconds: co_await Engine::WaitGameSeconds(instruction.seconds()); break;
    }
    action();
}

Engine::Routine GlobalCoroutine::RunActionAfterInstruction(CustomWaitInstruction instruction,
                                                           std::function<void()> action) {
    co_await Engine::WaitRealSeconds(instruction.seconds());
    action();
}

}  // namespace Korvel::Framework
