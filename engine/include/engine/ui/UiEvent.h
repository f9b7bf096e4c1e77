#pragma once

#include <string>
#include <vector>

#include "engine/Listener.h"
#include "engine/Object.h"

namespace Engine {

class FieldVisitor;

// A UI event with no arguments whose listeners come from two places: calls
// authored in content, each an object and the name of one of its operations
// (Operations.h), and listeners added at run time. Invoking runs the authored
// calls in the order written, then the run-time listeners. A call whose object
// is gone is skipped; an exception from either kind reaches the caller.
//
// In content the event is a list of calls:
//     "_onShow": [{"target": {"ref": "title"}, "call": "Restart"}]
// The target may name a scene object: the call then goes to the first of its
// components that has the operation. A name no component of the target has is
// a content error.
class UiEvent {
public:
    struct AuthoredCall {
        Handle<Object> target;
        std::string call;
        void BindFields(FieldVisitor& v);
    };

    UiEvent() = default;
    UiEvent(const UiEvent&) = delete;
    UiEvent& operator=(const UiEvent&) = delete;

    void Invoke();
    void AddListener(const Listener<>& listener) { _listeners.Add(listener); }
    void RemoveListener(const Listener<>& listener) { _listeners.Remove(listener); }
    [[nodiscard]] Subscription Listen(const Listener<>& listener) { return _listeners.Listen(listener); }
    size_t listenerCount() const { return _calls.size() + _listeners.count(); }

    std::vector<AuthoredCall>& authoredCalls() { return _calls; }
    void BindAs(FieldVisitor& v, const char* name);

private:
    std::vector<AuthoredCall> _calls;
    ListenerList<> _listeners;
};

}  // namespace Engine
