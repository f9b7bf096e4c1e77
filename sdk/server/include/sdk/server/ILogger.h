#pragma once

#include <string>

#include "sdk/server/LogValue.h"

namespace Korvel {

// A destination of the SDK's analytics logs (analytics service, attribution,
// the socket client). Parameters are key-value pairs.
class ILogger {
public:
    virtual ~ILogger() = default;
    virtual void Log(const std::string& eventName, const KeyValues& parameters) = 0;
    virtual void LogAdRevenue(const std::string& source, double revenue, const std::string& currencyCode,
                              const KeyValues& otherParameters) = 0;
    virtual void LogIAP(const std::string& productId, double revenue, const std::string& currencyCode,
                        const std::string& receipt, const KeyValues& otherParameters) = 0;
};

}  // namespace Korvel
