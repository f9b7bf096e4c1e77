#pragma once

#include <memory>

#include "platform/Attribution.h"

namespace Korvel {

// What the SDK needs of the attribution service's client. The default one
// drives the platform stand-in; tests plug in their own.
class IAttributionClient {
public:
    virtual ~IAttributionClient() = default;
    virtual void Start(const Platform::AttributionConfig& config) = 0;
    virtual void TrackEvent(const Platform::AttributionEvent& event) = 0;
    virtual void TrackAdRevenue(const Platform::AdRevenueRecord& record) = 0;
};

// The client over the platform's attribution stand-in.
std::shared_ptr<IAttributionClient> MakePlatformAttributionClient();

}  // namespace Korvel
