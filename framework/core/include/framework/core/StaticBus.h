#pragma once

#include "engine/Listener.h"
#include "framework/core/Listeners.h"
#include "framework/core/IEvent.h"

namespace Korvel::Framework {

// The one global bus of event type T. Components listen with their handlers
// (named StaticBus_<Event>) in their creation hook and keep the returned
// Subscription as a member, which ends the subscription when they go.
// Subscribe/Unsubscribe remain for callers that pair them by hand (with fresh
// wrappers of the same owner and method). Main thread only.
template <EventType T>
class StaticBus {
public:
    using Handler = Engine::Listener<T*>;

    static void Subscribe(const Handler& listener) { Action().Add(listener); }
    static void Unsubscribe(const Handler& listener) { Action().Remove(listener); }
    [[nodiscard]] static Engine::Subscription Listen(const Handler& listener) { return Action().Listen(listener); }
    template <class Owner>
    [[nodiscard]] static Engine::Subscription Listen(Owner* owner, void (Owner::*method)(T*)) {
        return Action().Listen(Handler::Bind(owner, method));
    }
    // Calls every subscriber in order; `event` may be nullptr. A subscriber's
    // exception ends the post and reaches the caller.
    static void Post(T* event) { Action().Invoke(event); }

    StaticBus() = delete;

private:
    static void DoNothing(T*) {}

    // s_Action: made on first use, holding the do-nothing listener first, so a
    // post always has a list to run over.
    static Engine::ListenerList<T*>& Action() {
        static Engine::ListenerList<T*>& s_Action = Make();
        return s_Action;
    }
    static Engine::ListenerList<T*>& Make() {
        // Never destroyed: posts from static teardown must still find the list.
        auto* list = new Engine::ListenerList<T*>();
        list->Add(Handler::Bind(&DoNothing));
        return *list;
    }
};

}  // namespace Korvel::Framework
