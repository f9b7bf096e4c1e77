#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/ComponentRegistry.h"
#include "engine/Object.h"
#include "sdk/ILogger.h"

namespace Korvel {


// One authored row of AdjustLogger's table: SDK event name -> attribution event token.
struct EventToken {
    std::string key;
    std::string value;
    void BindFields(Engine::FieldVisitor& v);
};

// Sends the SDK logs that have an attribution event token, and ad revenue and
// purchases, to the attribution service.
class AdjustLogger : public Engine::Component, public ILogger {
    ENGINE_COMPONENT(Korvel.AdjustLogger)

public:
    static constexpr const char* IN_APP_PURCHASE = "in_app_purchase";
    static inline Engine::Handle<AdjustLogger> Instance;

    AdjustLogger() : Component(false) {}

    // Authored as [{"key": "play", "value": "<token>"}, ...]; the first row for a key wins.
    std::vector<EventToken> eventToTokens;
    const std::string* FindToken(const std::string& eventName) const;

    void Log(const std::string& eventName, const KeyValues& parameters) override;
    void LogAdRevenue(const std::string& source, double revenue, const std::string& currencyCode,
                      const KeyValues& otherParameters) override;
    void LogIAP(const std::string& productId, double revenue, const std::string& currencyCode,
                const std::string& receipt, const KeyValues& otherParameters) override;

    void BindFields(Engine::FieldVisitor& v) override;

protected:
    void OnCreated() override;
};

}  // namespace Korvel
