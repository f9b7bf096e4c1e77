#pragma once

#include "engine/Listener.h"

namespace Korvel::Framework {

// The framework's events and buses share the engine's listener mechanism; these
// aliases only spare the namespace in framework code.
template <class... Args>
using Listener = Engine::Listener<Args...>;
template <class... Args>
using ListenerList = Engine::ListenerList<Args...>;
using Subscription = Engine::Subscription;

}  // namespace Korvel::Framework
