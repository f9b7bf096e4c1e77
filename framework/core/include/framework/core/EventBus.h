#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/Listener.h"
#include "framework/core/Listeners.h"
#include "framework/core/IEvent.h"

namespace Korvel::Framework {

class IReadOnlyEventBus;

// The listeners of event type T on every bus, each bus known by its identity.
// A bus's entry is made with the shared do-nothing listener on its first
// subscription and never removed. Main thread only.
template <EventType T>
class EventBusDispatcher {
public:
    using Handler = Engine::Listener<T*>;

    static void Subscribe(const IReadOnlyEventBus& bus, const Handler& listener);
    static void Unsubscribe(const IReadOnlyEventBus& bus, const Handler& listener);
    [[nodiscard]] static Engine::Subscription Listen(const IReadOnlyEventBus& bus, const Handler& listener);
    static void Dispatch(const IReadOnlyEventBus& bus, T* event);

    EventBusDispatcher() = delete;

private:
    using Table = std::unordered_map<uint64_t, std::unique_ptr<Engine::ListenerList<T*>>>;
    static void DoNothing(T*) {}
    // The bus's list, made on first use with the do-nothing listener.
    static Engine::ListenerList<T*>& Entry(const IReadOnlyEventBus& bus);
    static Table& Actions() {
        // Never destroyed: buses may post from static teardown.
        static Table* s_Actions = new Table();
        return *s_Actions;
    }
};

// The subscribing side of a bus. Its operations are templates, so they cannot
// be virtual; each forwards to the dispatcher of its event type under the bus's
// identity.
class IReadOnlyEventBus {
public:
    template <EventType T>
    void Subscribe(const Engine::Listener<T*>& listener) const { EventBusDispatcher<T>::Subscribe(*this, listener); }
    template <EventType T>
    void Unsubscribe(const Engine::Listener<T*>& listener) const { EventBusDispatcher<T>::Unsubscribe(*this, listener); }
    // Subscribes and returns the Subscription that unsubscribes again when it
    // is destroyed.
    template <EventType T>
    [[nodiscard]] Engine::Subscription Listen(const Engine::Listener<T*>& listener) const {
        return EventBusDispatcher<T>::Listen(*this, listener);
    }
    template <EventType T, class Owner>
    [[nodiscard]] Engine::Subscription Listen(Owner* owner, void (Owner::*method)(T*)) const {
        return EventBusDispatcher<T>::Listen(*this, Engine::Listener<T*>::Bind(owner, method));
    }

    // The bus's identity: unique in the process, never reused, so a bus made
    // where a destroyed one lived does not inherit its listeners.
    virtual uint64_t busId() const = 0;

protected:
    ~IReadOnlyEventBus() = default;
};

// The posting side as well.
class IEventBus : public IReadOnlyEventBus {
public:
    template <EventType T>
    void Post(T* event) const { EventBusDispatcher<T>::Dispatch(*this, event); }

protected:
    ~IEventBus() = default;
};

// A bus object that carries any event type; an event posted on one bus reaches
// only that bus's listeners of the event's type.
class EventBus final : public IEventBus {
public:
    EventBus();
    EventBus(const EventBus&) = delete;
    EventBus& operator=(const EventBus&) = delete;

    uint64_t busId() const override { return _id; }

private:
    uint64_t _id;
};

template <EventType T>
Engine::ListenerList<T*>& EventBusDispatcher<T>::Entry(const IReadOnlyEventBus& bus) {
    auto& entry = Actions()[bus.busId()];
    if (!entry) {
        entry = std::make_unique<Engine::ListenerList<T*>>();
        entry->Add(Handler::Bind(&DoNothing));
    }
    return *entry;
}

template <EventType T>
void EventBusDispatcher<T>::Subscribe(const IReadOnlyEventBus& bus, const Handler& listener) {
    if (!listener) return;
    Entry(bus).Add(listener);
}

template <EventType T>
Engine::Subscription EventBusDispatcher<T>::Listen(const IReadOnlyEventBus& bus, const Handler& listener) {
    if (!listener) return {};
    return Entry(bus).Listen(listener);
}

template <EventType T>
void EventBusDispatcher<T>::Unsubscribe(const IReadOnlyEventBus& bus, const Handler& listener) {
    Table& table = Actions();
    auto it = table.find(bus.busId());
    if (it == table.end()) return;
    it->second->Remove(listener);
}

template <EventType T>
void EventBusDispatcher<T>::Dispatch(const IReadOnlyEventBus& bus, T* event) {
    Table& table = Actions();
    auto it = table.find(bus.busId());
    if (it == table.end()) return;
    // The list outlives table growth from subscriptions made during the call.
    Engine::ListenerList<T*>& list = *it->second;
    list.Invoke(event);
}

}  // namespace Korvel::Framework
