#pragma once

#include <string>

#include "engine/FieldVisitor.h"

namespace Platform {

// How the attribution stand-in behaves. Files are relative to the data folder
// unless absolute.
struct AttributionSettings {
    std::string recordsFile = "platform/attribution.jsonl";  // one JSON object per record
    std::string deviceIdFile = "platform/attribution_device.json";  // the install's device id
    // false: device-id requests are answered with an empty text, as when the
    // service has not given the install an id.
    bool provideDeviceId = true;

    void BindFields(Engine::FieldVisitor& v) {
        v.Field("recordsFile", recordsFile);
        v.Field("deviceIdFile", deviceIdFile);
        v.Field("provideDeviceId", provideDeviceId);
    }
};

}  // namespace Platform
