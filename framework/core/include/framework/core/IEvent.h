#pragma once

#include <type_traits>

namespace Korvel::Framework {

// Marker base of every event record. Records are posted by pointer and live for
// one post; a field-less event may be posted as nullptr.
class IEvent {
public:
    virtual ~IEvent() = default;
};

template <class T>
concept EventType = std::is_base_of_v<IEvent, T>;

}  // namespace Korvel::Framework
