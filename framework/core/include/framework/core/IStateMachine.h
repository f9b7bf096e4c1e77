#pragma once

namespace Korvel::Framework {

// An object that runs one state of a StateMachine by itself. The machine calls
// Init once when the state is added, then OnStart, OnUpdate and OnStop as the
// state is entered, updated every frame and left.
class IStateMachine {
public:
    virtual ~IStateMachine() = default;

    virtual void Init() = 0;
    virtual void OnStart() = 0;
    virtual void OnUpdate() = 0;
    virtual void OnStop() = 0;
};

}  // namespace Korvel::Framework
