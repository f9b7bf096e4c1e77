// Remote configuration: the record of remote values and the ads pacing text
// it carries. A bad record is a std::runtime_error; one that reads must write
// back to JSON that reads again as the same record, since the game keeps and
// compares what it was sent.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "sdk/AdsConfig.h"
#include "sdk/RemoteConfig.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = Fuzz::AsText(data, size);

    try {
        std::optional<Korvel::AdsConfig> ads = Korvel::AdsConfig::FromJson(text);
        if (ads) {
            std::optional<Korvel::AdsConfig> again;
            try {
                again = Korvel::AdsConfig::FromJson(ads->ToJson());
            } catch (const std::runtime_error& e) {
                Fuzz::Fail(std::string("a written ads configuration does not read: ") + e.what());
            }
            if (again != ads) Fuzz::Fail("a written ads configuration reads otherwise");
        }
    } catch (const std::runtime_error&) {
    }

    try {
        Korvel::RemoteConfig config = Korvel::RemoteConfig::FromJson(text);
        config.DecodeData(Korvel::RemoteConfig{});
        config.IsBlockAds("test1");
        config.GetTimeStartToShowInterstitial();
        config.GetTimeBetweenShowInterstitial();
        config.IsUpAppVersion();
        config.ToJson();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
