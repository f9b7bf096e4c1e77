#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "sdk/AttributionClient.h"

namespace Korvel {

// The SDK's settings do not allow start-up (a build configuration error).
class SdkConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Starts the attribution client from the SDK settings.
class AdjustManager {
public:
    static constexpr const char* MISSING_TOKEN_ERROR = "You must config Adjust in KorvelConfig file!";

    // Throws SdkConfigError when the settings carry no attribution token; does
    // nothing when the settings asset itself is missing.
    static void Init();
    static void ShowInterstitial() {}
    static void ShowRewarded() {}
    static void CompleteRewarded() {}
    static void LogIAPRevenue(double /*localizedPrice*/, const std::string& /*isoCurrencyCode*/) {}

    // The client in use: the platform's unless a test set another.
    static std::shared_ptr<IAttributionClient> client();
    // Quit: lets go of the client (a later use would make a new one).
    static void ReleaseClient() { SetClientForTests(nullptr); }
    static void SetClientForTests(std::shared_ptr<IAttributionClient> client);
};

}  // namespace Korvel
