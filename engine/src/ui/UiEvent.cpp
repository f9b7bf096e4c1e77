#include "engine/ui/UiEvent.h"

#include "engine/FieldVisitor.h"
#include "engine/Operations.h"

namespace Engine {

void UiEvent::AuthoredCall::BindFields(FieldVisitor& v) {
    v.Field("target", target);
    v.Field("call", call);
    // A trial read may not know the target yet; a real one checks the name, so
    // that a typo fails when the content loads rather than when the player taps.
    if (Object* t = target.get(); t && !Operations::Find(t, call))
        v.Reject("'" + call + "' is not an operation of the target");
}

void UiEvent::BindAs(FieldVisitor& v, const char* name) { v.Field(name, _calls); }

void UiEvent::Invoke() {
    for (size_t i = 0; i < _calls.size(); ++i) {
        Object* receiver = nullptr;
        // Looked up at each call: the target's components may have changed.
        if (const Operations::Call* call = Operations::Find(_calls[i].target.get(), _calls[i].call, &receiver))
            (*call)(*receiver);
    }
    _listeners.Invoke();
}

}  // namespace Engine
