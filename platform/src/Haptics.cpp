/*
 * Remembers the latest on/off request and a history of them in memory, and appends each request,
 * repeats included, as a JSON line; a failed write costs only the line.
 */
#include "platform/Haptics.h"

#include <nlohmann/json.hpp>

#include "JsonLines.h"
#include "engine/DataFolder.h"
#include "engine/Log.h"

namespace Platform {

Haptics& Haptics::instance() {
    static Haptics haptics;
    return haptics;
}

void Haptics::SetHapticsActive(bool active) {
    _active = active;
    _history.push_back(active);
    nlohmann::ordered_json record;
    record["time_ms"] = Detail::WallClockMs();
    record["kind"] = "active";
    record["active"] = active;
    if (!Detail::AppendLine(RECORDS_FILE, record.dump()))
        Engine::Log::Warning("haptics: cannot write to " + recordsFilePath());
}

std::string Haptics::recordsFilePath() { return Engine::DataFolder::Resolve(RECORDS_FILE); }

// Assigns into the one static object, so references taken earlier stay valid.
void Haptics::ResetForTests() { instance() = Haptics(); }

}  // namespace Platform
