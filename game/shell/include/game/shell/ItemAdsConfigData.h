#pragma once

#include "framework/core/ObjectGraph.h"

namespace Game {

// The lock of one sound: true means it waits behind a rewarded advertisement.
struct ItemAdsConfigData {
    bool isAds = false;

    bool IsAds() const { return isAds; }

    void BindFields(Korvel::Framework::ObjectGraphVisitor& v) { v.Field("isAds", isAds); }
};

}  // namespace Game
