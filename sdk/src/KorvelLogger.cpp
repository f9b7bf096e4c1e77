/*
 * Fans each event, ad revenue report and purchase out to a list of loggers. OnCreated collects
 * those on the same scene object, and AddLogger can add more.
 */
#include "sdk/KorvelLogger.h"

#include "KeyValueText.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/World.h"

namespace Korvel {

void KorvelLogger::OnCreated() {
    Instance = this;
    // Only a root object is kept across scenes; a child shares its parent's fate.
    if (!sceneObject()->parent()) Engine::KeepAcrossScenes(sceneObject());
    std::vector<ILogger*> found;
    sceneObject()->GetComponents<ILogger>(found);
    for (ILogger* logger : found) AddLogger(logger);
}

void KorvelLogger::AddLogger(ILogger* logger) {
    if (!logger) return;
    // A logger that is also a component gets a handle, which shows later whether it still exists.
    // Any other logger is held as a bare pointer and must outlive this object. Adding one twice
    // delivers each event to it twice.
    auto* component = dynamic_cast<Engine::Component*>(logger);
    _loggers.push_back({logger, Engine::Handle<Engine::Component>(component), component != nullptr});
}

template <class F>
void KorvelLogger::ForEach(F&& call) {
    // A logger added while the fan-out runs waits for the next call.
    std::vector<Entry> snapshot = _loggers;
    for (const Entry& entry : snapshot) {
        // Skips a component that has been destroyed, even by an earlier logger in this same loop,
        // before its pointer is used.
        if (entry.isComponent && !entry.host) continue;
        call(*entry.logger);
    }
}

void KorvelLogger::Log(const std::string& eventName, const KeyValues& parameters) {
    // Game texts need not be valid UTF-8; the debug line must not fail on them.
    std::string params = KeyValueText::Json(parameters).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    Engine::Log::Debug("KorvelLogger: eventName=" + eventName + ", params=" + params);
    ForEach([&](ILogger& logger) { logger.Log(eventName, parameters); });
}

void KorvelLogger::LogAdRevenue(const std::string& source, double revenue, const std::string& currencyCode,
                                const KeyValues& otherParameters) {
    ForEach([&](ILogger& logger) { logger.LogAdRevenue(source, revenue, currencyCode, otherParameters); });
}

void KorvelLogger::LogIAP(const std::string& productId, double revenue, const std::string& currencyCode,
                          const std::string& receipt, const KeyValues& otherParameters) {
    ForEach([&](ILogger& logger) { logger.LogIAP(productId, revenue, currencyCode, receipt, otherParameters); });
}

}  // namespace Korvel
