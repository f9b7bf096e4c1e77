/*
 * Drives a state machine keyed by labels and checks what it runs, in which order, and what it
 * reports when something goes wrong on the way. Most tests register states whose actions write
 * into one shared log, and a listener adds its own entry there, so a single comparison shows how
 * actions and notifications interleave. States have to be added before they are entered; listeners
 * are often attached only after the preparing changes, which keeps those out of the log. Later
 * tests cover changes made from inside running actions, states run by an object or by a nested
 * machine, and the text made from labels.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/StateMachine.h"

using Korvel::Framework::IStateMachine;
using Korvel::Framework::StateMachine;

namespace {

// Never is not registered by any test; it serves as the unknown label.
enum class Phase { Idle, Busy, Done, Never };

std::string ToString(Phase phase) {
    switch (phase) {
        case Phase::Idle: return "Idle";
        case Phase::Busy: return "Busy";
        case Phase::Done: return "Done";
        case Phase::Never: return "Never";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "?";
}

// Has no ToString of its own, unlike Phase, so the machine has to fall back to the number.
enum class Bare { Zero, One };

// A machine whose states write what they do into one log.
class StateMachineTest : public ::testing::Test {
protected:
    void AddLogged(Phase label) {
        // A local copy, captured by value below, because the actions run long after this call has
        // returned.
        std::string name = ToString(label);
        machine.AddState(
            label, [this, name] { log.push_back("start " + name); }, [this, name] { log.push_back("update " + name); },
            [this, name] { log.push_back("stop " + name); });
    }
    // Reads the state when it is called and is not handed a label. With nested changes it
    // therefore reports where the machine ended up, not which change it was called for.
    void OnChanged() { log.push_back("changed to " + ToString(machine.CurrentState())); }
    void Listen() { machine.OnStateChanged.Add(Engine::Listener<>::Bind(this, &StateMachineTest::OnChanged)); }

    StateMachine<Phase> machine;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(StateMachineTest, NothingCanBeReadAndUpdateDoesNothingBeforeTheFirstChange) {
    AddLogged(Phase::Idle);
    machine.Update();
    EXPECT_TRUE(log.empty());
    // EXPECT_THROW also accepts derived types, and std::out_of_range is one of std::logic_error;
    // code that catches the latter catches an unknown label too.
    EXPECT_THROW(machine.CurrentState(), std::logic_error);
    EXPECT_THROW(machine.PreviousState(), std::logic_error);
    EXPECT_THROW(machine.ToString(), std::logic_error);
}

TEST_F(StateMachineTest, ChangeStopsTheOldStateStartsTheNewOneThenTellsListeners) {
    AddLogged(Phase::Idle);
    AddLogged(Phase::Busy);
    Listen();
    machine.SetCurrentState(Phase::Idle);
    machine.Update();
    machine.SetCurrentState(Phase::Busy);
    machine.Update();
    EXPECT_EQ(log, (Log{"start Idle", "changed to Idle", "update Idle", "stop Idle", "start Busy", "changed to Busy",
                        "update Busy"}));
    EXPECT_EQ(machine.ToString(), "Busy");
}

TEST_F(StateMachineTest, PreviousStateIsTheCurrentOneAfterTheFirstChangeThenTheOneBefore) {
    machine.AddState(Phase::Idle);
    machine.AddState(Phase::Busy);
    machine.SetCurrentState(Phase::Idle);
    // There is no earlier state yet, so the first change reports the new label as the previous one
    // instead of throwing.
    EXPECT_EQ(machine.PreviousState(), Phase::Idle);
    machine.SetCurrentState(Phase::Busy);
    EXPECT_EQ(machine.PreviousState(), Phase::Idle);
    EXPECT_EQ(machine.CurrentState(), Phase::Busy);
}

TEST_F(StateMachineTest, SettingTheCurrentLabelAgainRestartsItOnce) {
    AddLogged(Phase::Idle);
    AddLogged(Phase::Busy);
    machine.SetCurrentState(Phase::Busy);
    machine.SetCurrentState(Phase::Idle);
    Listen();
    log.clear();
    machine.SetCurrentState(Phase::Idle);
    // Nothing is skipped for an equal label: it is a full change, and it also replaces Busy as the
    // previous state with Idle.
    EXPECT_EQ(log, (Log{"stop Idle", "start Idle", "changed to Idle"}));
    EXPECT_EQ(machine.PreviousState(), Phase::Idle);
}

TEST_F(StateMachineTest, StatesWithFewerActionsRunOnlyThoseGiven) {
    machine.AddState(Phase::Idle);
    machine.AddState(Phase::Busy, [this] { log.push_back("start Busy"); });
    machine.AddState(
        Phase::Done, [this] { log.push_back("start Done"); }, [this] { log.push_back("update Done"); });
    for (Phase p : {Phase::Idle, Phase::Busy, Phase::Done, Phase::Idle}) {
        machine.SetCurrentState(p);
        machine.Update();
    }
    // Idle adds nothing on either visit, Busy has no update, and Done has no stop when it is left.
    EXPECT_EQ(log, (Log{"start Busy", "start Done", "update Done"}));
}

TEST_F(StateMachineTest, AddingALabelAgainKeepsOnlyTheSecondDefinitionForLaterChanges) {
    machine.AddState(Phase::Idle);
    machine.AddState(Phase::Busy, [this] { log.push_back("first"); }, {}, [this] { log.push_back("first stops"); });
    machine.SetCurrentState(Phase::Busy);
    // The running state keeps the record it was entered with until it is left.
    machine.AddState(Phase::Busy, [this] { log.push_back("second"); }, {}, [this] { log.push_back("second stops"); });
    machine.SetCurrentState(Phase::Idle);
    machine.SetCurrentState(Phase::Busy);
    // Leaving still runs the stop of the first definition, because the state was entered with it.
    // Only the next entry picks up the second one, whose stop is not reached here.
    EXPECT_EQ(log, (Log{"first", "first stops", "second"}));
}

TEST_F(StateMachineTest, UnknownLabelThrowsAfterTheOldStopAndKeepsTheOldState) {
    AddLogged(Phase::Idle);
    AddLogged(Phase::Busy);
    machine.SetCurrentState(Phase::Idle);
    machine.SetCurrentState(Phase::Busy);
    Listen();
    log.clear();
    EXPECT_THROW(machine.SetCurrentState(Phase::Never), std::out_of_range);
    EXPECT_EQ(log, (Log{"stop Busy"}));
    // The old state stays current although its stop action has already run, and it goes on
    // receiving updates. Code that catches the exception has to reckon with that.
    EXPECT_EQ(machine.CurrentState(), Phase::Busy);
    EXPECT_EQ(machine.PreviousState(), Phase::Busy);  // already replaced before the look-up
    machine.Update();
    EXPECT_EQ(log.back(), "update Busy");
}

TEST_F(StateMachineTest, ExceptionFromAStartActionSkipsTheListeners) {
    machine.AddState(Phase::Idle, [] { throw std::runtime_error("start failed"); });
    Listen();
    EXPECT_THROW(machine.SetCurrentState(Phase::Idle), std::runtime_error);
    EXPECT_TRUE(log.empty());
    // The new label is already in place when the start action runs, so the failure does not bring
    // back the old condition.
    EXPECT_EQ(machine.CurrentState(), Phase::Idle);
}

TEST_F(StateMachineTest, ChangeFromInsideAStartActionIsHeardBeforeTheOuterOne) {
    // The inner change runs to its end, listeners included, before the outer call gets to tell its
    // own. Idle is current by then, which is why it ends up as the previous state.
    machine.AddState(Phase::Idle, [this] { machine.SetCurrentState(Phase::Done); });
    machine.AddState(Phase::Done);
    Listen();
    machine.SetCurrentState(Phase::Idle);
    // The outer listener call reads the state the inner change left.
    EXPECT_EQ(log, (Log{"changed to Done", "changed to Done"}));
    EXPECT_EQ(machine.PreviousState(), Phase::Idle);
}

TEST_F(StateMachineTest, UpdateActionMayReplaceItsOwnStateAndChangeAway) {
    machine.AddState(Phase::Done, [this] { log.push_back("start Done"); });
    machine.AddState(Phase::Busy, {}, [this] {
        // Afterwards nothing but Update holds the record whose action is running.
        machine.AddState(Phase::Busy);
        machine.SetCurrentState(Phase::Done);
        // After the first change Busy is still the previous state; this one replaces it there with
        // Done and starts Done again. The line after it still uses the captured pointer, so the
        // running action has to stay alive until it returns.
        machine.SetCurrentState(Phase::Done);
        log.push_back("update finished");
    });
    machine.SetCurrentState(Phase::Busy);
    machine.Update();
    EXPECT_EQ(log, (Log{"start Done", "start Done", "update finished"}));
}

class Runner : public IStateMachine {
public:
    void Init() override { calls.push_back("init"); }
    void OnStart() override { calls.push_back("start"); }
    void OnUpdate() override { calls.push_back("update"); }
    void OnStop() override { calls.push_back("stop"); }
    std::vector<std::string> calls;
};

TEST_F(StateMachineTest, StateRunByAnObjectIsInitialisedWhenAddedNotWhenEntered) {
    Runner runner;
    machine.AddState(Phase::Idle);
    machine.AddState(Phase::Busy, runner);
    // The entry appears in the local object, so the machine works on the object itself and not on
    // a copy. It has to live as long as its state can be run.
    EXPECT_EQ(runner.calls, (Log{"init"}));
    machine.SetCurrentState(Phase::Busy);
    machine.Update();
    machine.SetCurrentState(Phase::Idle);
    EXPECT_EQ(runner.calls, (Log{"init", "start", "update", "stop"}));
}

TEST_F(StateMachineTest, SubMachineStartsOnEntryIsUpdatedAndIsNotStoppedOnExit) {
    StateMachine<int> sub;
    std::vector<std::string> subLog;
    for (int label : {1, 2}) {
        std::string name = std::to_string(label);
        sub.AddState(
            label, [&subLog, name] { subLog.push_back("start " + name); },
            [&subLog, name] { subLog.push_back("update " + name); }, [&subLog, name] { subLog.push_back("stop " + name); });
    }
    machine.AddState(Phase::Idle);
    // The last argument is the label the sub-machine is set to on each entry, not only on the
    // first.
    machine.AddState(Phase::Busy, sub, 1);

    machine.SetCurrentState(Phase::Busy);
    machine.Update();
    sub.SetCurrentState(2);  // the sub-machine moves on by itself
    machine.Update();
    machine.SetCurrentState(Phase::Idle);
    machine.Update();
    // The only stop comes from the sub-machine's own move to 2. Leaving Busy adds no "stop 2", and
    // the update made in Idle does not reach the sub-machine.
    EXPECT_EQ(subLog, (Log{"start 1", "update 1", "stop 1", "start 2", "update 2"}));
    EXPECT_EQ(sub.CurrentState(), 2);

    // Entering again changes the sub-machine to its start state, stopping the one it kept.
    subLog.clear();
    machine.SetCurrentState(Phase::Busy);
    EXPECT_EQ(subLog, (Log{"stop 2", "start 1"}));
}

TEST(StateMachineText, LabelsWithoutANamingFunctionAreWrittenPlainly) {
    StateMachine<Bare> bare;
    bare.AddState(Bare::One);
    bare.SetCurrentState(Bare::One);
    EXPECT_EQ(bare.ToString(), "1");

    StateMachine<std::string> named;
    named.AddState("loading");
    named.SetCurrentState("loading");
    EXPECT_EQ(named.ToString(), "loading");
    try {
        named.SetCurrentState("missing");
        // Reached only if nothing was thrown. The handler then checks that the message names the
        // missing label.
        FAIL() << "expected std::out_of_range";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos) << e.what();
    }
}

}  // namespace
