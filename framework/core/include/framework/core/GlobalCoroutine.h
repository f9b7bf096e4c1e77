#pragma once

#include <functional>

#include "engine/ComponentRegistry.h"
#include "engine/Routine.h"
#include "framework/core/MonoSingleton.h"

namespace Korvel::Framework {

// One of the engine's built-in waits: the end of the frame, the next fixed
// step, or seconds of game time (scaled; stopped while the time scale is 0).
class WaitInstruction {
public:
    enum class Kind { EndOfFrame, NextFixedStep, GameSeconds };

    static WaitInstruction EndOfFrame() { return WaitInstruction(Kind::EndOfFrame, 0); }
    static WaitInstruction NextFixedStep() { return WaitInstruction(Kind::NextFixedStep, 0); }
    static WaitInstruction GameSeconds(float seconds) { return WaitInstruction(Kind::GameSeconds, seconds); }

    Kind kind() const { return _kind; }
    float seconds() const { return _seconds; }

private:
    WaitInstruction(Kind kind, float seconds) : _kind(kind), _seconds(seconds) {}
    Kind _kind;
    float _seconds;
};

// A wait outside the built-in kinds: seconds of real time, whatever the time scale.
class CustomWaitInstruction {
public:
    static CustomWaitInstruction RealSeconds(float seconds) { return CustomWaitInstruction(seconds); }

    float seconds() const { return _seconds; }

private:
    explicit CustomWaitInstruction(float seconds) : _seconds(seconds) {}
    float _seconds;
};

// Hosts routines for objects that have no component of their own; kept across
// scene changes under "Singletons". Its routines end with it.
class GlobalCoroutine : public MonoSingleton<GlobalCoroutine> {
    ENGINE_COMPONENT(Korvel.Framework.GlobalCoroutine)

    // Starts a routine on this component that waits for `instruction` and then
    // calls `action` once. An exception from the action ends the routine and
    // the engine logs it. Throws std::invalid_argument for an empty action.
    void StartInstruction(WaitInstruction instruction, std::function<void()> action);
    void StartInstruction(CustomWaitInstruction instruction, std::function<void()> action);

private:
    static Engine::Routine RunActionAfterInstruction(WaitInstruction instruction, std::function<void()> action);
    static Engine::Routine RunActionAfterInstruction(CustomWaitInstruction instruction, std::function<void()> action);
};

}  // namespace Korvel::Framework
