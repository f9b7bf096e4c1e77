/*
 * Turns an event's flat key-value array into typed analytics parameters and passes the event on
 * through SharingGate.
 */
#include "sdk/FirebaseLogger.h"

#include "KeyValueText.h"
#include "SharingGate.h"
#include "sdk/FirebaseManager.h"

namespace Korvel {

void FirebaseLogger::Log(const std::string& eventName, const KeyValues& parameters) {
    auto analytics = FirebaseManager::client();
    if (!analytics) return;
    std::vector<AnalyticsParameter> typed;
    // {"level", 3} becomes one integer parameter; an array of odd length cannot be paired, so its
    // event goes without parameters.
    if (!parameters.empty() && parameters.size() % 2 == 0) {
        typed.reserve(parameters.size() / 2);
        for (size_t i = 0; i + 1 < parameters.size(); i += 2)
            typed.push_back(KeyValueText::Parameter(KeyValueText::Text(parameters[i]), parameters[i + 1]));
    }
    SharingGate::Send([analytics, eventName, typed = std::move(typed)] { analytics->LogEvent(eventName, typed); });
}

}  // namespace Korvel
