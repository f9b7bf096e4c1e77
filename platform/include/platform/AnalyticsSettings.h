#pragma once

#include <string>

#include "engine/FieldVisitor.h"

namespace Platform {

// How the analytics and remote-configuration stand-in behaves. Files are
// relative to the data folder unless absolute.
struct AnalyticsSettings {
    std::string eventsFile = "platform/analytics_events.jsonl";  // one JSON object per event
    std::string remoteStateFile = "platform/remote_config.json";  // fetched and activated values
    // Where remote values come from: an http:// or https:// address, or a JSON
    // file (relative paths in the data folder). The JSON is one object of
    // key -> value. Empty: no source, so fetches fail and the values activated
    // in earlier runs (or none) stay.
    std::string remoteSource;
    // What the dependency check answers: "Available" or one of the
    // unavailable status names (see DependencyStatus).
    std::string dependencyStatus = "Available";

    void BindFields(Engine::FieldVisitor& v) {
        v.Field("eventsFile", eventsFile);
        v.Field("remoteStateFile", remoteStateFile);
        v.Field("remoteSource", remoteSource);
        v.Field("dependencyStatus", dependencyStatus);
    }
};

}  // namespace Platform
