#pragma once

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/Listener.h"
#include "framework/core/IStateMachine.h"

namespace Korvel::Framework {

// The text of a state label. C++ cannot name an enum value by itself, so an
// enumeration gets its names from a `ToString(label)` function found next to
// it (argument-dependent lookup); without one it is written as its number.
template <class TLabel>
std::string StateLabelText(const TLabel& label) {
    if constexpr (requires {
                      { ToString(label) } -> std::convertible_to<std::string>;
                  }) {
        return std::string(ToString(label));
    } else if constexpr (std::is_convertible_v<const TLabel&, std::string_view>) {
        return std::string(std::string_view(label));
    } else if constexpr (std::is_enum_v<TLabel>) {
        return std::to_string(static_cast<long long>(static_cast<std::underlying_type_t<TLabel>>(label)));
    } else if constexpr (requires(std::ostream& out) { out << label; }) {
        std::ostringstream out;
        out << label;
        return out.str();
    } else {
        return std::string("(") + typeid(TLabel).name() + ")";
    }
}

// A small table-driven state machine. Each state is a label with up to three
// actions (on start, every update, on stop). The owner drives it by setting the
// current state and calling Update once per frame; OnStateChanged hears every
// change. Main thread only.
//
// TLabel is any type that can key a std::map (the program uses enumerations).
// A machine starts with no state: Update does nothing, and CurrentState,
// PreviousState and ToString throw std::logic_error until the first change.
template <class TLabel>
class StateMachine {
public:
    using Action = std::function<void()>;

    // One state. Fixed once made: replacing a state stores a new record, so a
    // state that is running keeps the actions it was entered with.
    struct State {
        State(TLabel label, Action onStart, Action onUpdate, Action onStop)
            : label(std::move(label)), onStart(std::move(onStart)), onStop(std::move(onStop)),
              onUpdate(std::move(onUpdate)) {}

        const TLabel label;
        const Action onStart;
        const Action onStop;
        const Action onUpdate;
    };

    StateMachine() = default;
    virtual ~StateMachine() = default;
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    TLabel CurrentState() const { return Current().label; }
    // Performs a change, also to the label that is current already (that state
    // is stopped and started again). A label never added throws
    // std::out_of_range after the old state's stop action has run; the machine
    // then stays in the old state.
    void SetCurrentState(const TLabel& newState) { ChangeState(newState); }
    // The label before the last change; after the first change, the current one.
    TLabel PreviousState() const { return previousState ? previousState->label : Current().label; }

    void Update() {
        // Held here because the action may change state, which drops the
        // machine's own reference to the record whose action is running.
        std::shared_ptr<const State> state = currentState;
        if (state && state->onUpdate) state->onUpdate();
    }

    // Adding under a label that is present replaces that state.
    void AddState(const TLabel& label, Action onStart, Action onUpdate, Action onStop) {
        stateDictionary.insert_or_assign(
            label, std::make_shared<const State>(label, std::move(onStart), std::move(onUpdate), std::move(onStop)));
    }
    void AddState(const TLabel& label, Action onStart, Action onUpdate) {
        AddState(label, std::move(onStart), std::move(onUpdate), Action());
    }
    void AddState(const TLabel& label, Action onStart) { AddState(label, std::move(onStart), Action(), Action()); }
    void AddState(const TLabel& label) { AddState(label, Action(), Action(), Action()); }

    // A state run by `stateMachine`, which is initialised at once. Not owned:
    // it must live as long as this machine can enter or update the state.
    void AddState(const TLabel& label, IStateMachine& stateMachine) {
        stateMachine.Init();
        IStateMachine* runner = &stateMachine;
        AddState(
            label, [runner] { runner->OnStart(); }, [runner] { runner->OnUpdate(); }, [runner] { runner->OnStop(); });
    }

    // A state run by a whole second machine: entering it puts `subMachine` into
    // `subMachineStartState`, updating it updates `subMachine`. Leaving it stops
    // nothing there: the sub-machine keeps its state, without updates, until
    // the next entry changes it to the start state again. Not owned: it must
    // live as long as this machine can enter or update the state.
    template <class TSubStateLabel>
    void AddState(const TLabel& label, StateMachine<TSubStateLabel>& subMachine, TSubStateLabel subMachineStartState) {
        StateMachine<TSubStateLabel>* sub = &subMachine;
        AddState(
            label, [sub, start = std::move(subMachineStartState)] { sub->SetCurrentState(start); },
            [sub] { sub->Update(); });
    }

    virtual std::string ToString() const { return StateLabelText(CurrentState()); }

    Engine::ListenerList<> OnStateChanged;

private:
    const State& Current() const {
        if (!currentState) throw std::logic_error("the state machine has no current state before its first change");
        return *currentState;
    }

    void ChangeState(const TLabel& newState) {
        previousState = currentState;
        // Held for the same reason as in Update: the stop action may change state.
        if (std::shared_ptr<const State> leaving = currentState; leaving && leaving->onStop) leaving->onStop();

        auto found = stateDictionary.find(newState);
        if (found == stateDictionary.end())
            throw std::out_of_range("the state machine has no state " + StateLabelText(newState));
        std::shared_ptr<const State> entering = found->second;
        currentState = entering;
        if (entering->onStart) entering->onStart();
        if (!OnStateChanged.empty()) OnStateChanged.Invoke();
    }

    std::map<TLabel, std::shared_ptr<const State>> stateDictionary;
    std::shared_ptr<const State> currentState;
    std::shared_ptr<const State> previousState;
};

}  // namespace Korvel::Framework
