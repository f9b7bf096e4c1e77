#pragma once

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "sdk/ILogger.h"

namespace Korvel {

// Sends SDK logs as analytics events, one typed parameter per key-value pair.
class FirebaseLogger : public Engine::Component, public ILogger {
    ENGINE_COMPONENT(Korvel.FirebaseLogger)

public:
    FirebaseLogger() : Component(false) {}

    // A missing, empty or odd-length array sends the event without parameters.
    void Log(const std::string& eventName, const KeyValues& parameters) override;
    void LogAdRevenue(const std::string&, double, const std::string&, const KeyValues&) override {}
    void LogIAP(const std::string&, double, const std::string&, const std::string&, const KeyValues&) override {}
};

}  // namespace Korvel
