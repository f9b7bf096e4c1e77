#pragma once

#include <cmath>
#include <concepts>
#include <type_traits>
#include <utility>

#include "engine/FieldVisitor.h"
#include "engine/Listener.h"
#include "framework/core/Listeners.h"

namespace Korvel::Framework {

// When setting a KValue counts as a change. Floating-point values follow the
// numbers, except that not-a-number equals not-a-number, so setting it twice
// notifies once (and 0 equals -0). Everything else uses its own ==, which for
// pointers and handles is identity and for strings is case-sensitive contents.
template <class T>
bool KValueEquals(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>) return a == b || (std::isnan(a) && std::isnan(b));
    else return a == b;
}

// A value that tells its listeners when it changes. Held in data blocks, whose
// serializer stores `_value` alone (through BindFields or storedValue()) and
// fills it back without notifying anyone.
template <class T>
    requires std::equality_comparable<T>
class KValue {
public:
    explicit KValue(T defaultValue) : _value(std::move(defaultValue)) {}
    KValue(const KValue&) = delete;
    KValue& operator=(const KValue&) = delete;

    const T& value() const { return _value; }

    // Stores a value that differs from the current one, then calls each listener
    // once with it; listeners that read value() see the new value. An equal
    // value changes nothing and calls nobody.
    void SetValue(T value) {
        if (KValueEquals(_value, value)) return;
        _value = std::move(value);
        if (!eventValueChanged.empty()) eventValueChanged.Invoke(_value);
    }

    // Listeners take the new value. Never stored.
    Engine::ListenerList<T> eventValueChanged;

    // For the data-block serializer: the stored field, read and written
    // directly, so loading notifies nobody.
    T& storedValue() { return _value; }
    const T& storedValue() const { return _value; }
    void BindFields(Engine::FieldVisitor& v) { v.Field("_value", _value); }

private:
    T _value;
};

}  // namespace Korvel::Framework
