/*
 * Forwards the SDK's attribution calls unchanged to the platform's static functions, keeping no
 * state, so the SDK can depend on an interface instead.
 */
#include "platform/Attribution.h"
#include "sdk/AttributionClient.h"

namespace Korvel {

namespace {

class PlatformAttributionClient : public IAttributionClient {
public:
    void Start(const Platform::AttributionConfig& config) override { Platform::Attribution::Start(config); }
    void TrackEvent(const Platform::AttributionEvent& event) override { Platform::Attribution::TrackEvent(event); }
    void TrackAdRevenue(const Platform::AdRevenueRecord& record) override {
        Platform::Attribution::TrackAdRevenue(record);
    }
};

}  // namespace

// Each call makes a new object, but all of them reach the same Platform::Attribution.
std::shared_ptr<IAttributionClient> MakePlatformAttributionClient() {
    return std::make_shared<PlatformAttributionClient>();
}

}  // namespace Korvel
