#pragma once

// The ad-network stand-in's state as its drawing needs it; private to the library.

#include <limits>
#include <map>
#include <string>

#include "engine/Math.h"
#include "engine/render/DrawTypes.h"
#include "platform/AdNetwork.h"

namespace Platform::Detail {

enum class LoadState { None, Loading, Ready };

struct AdUnit {
    std::string id;
    AdFormat format = AdFormat::Interstitial;
    bool formatPending = false;  // made by a failure request before its first use
    LoadState load = LoadState::None;
    double loadDue = 0;
    double retryDue = std::numeric_limits<double>::infinity();
    int failLoads = 0, failDisplays = 0, loadRequests = 0;
    // Banner and MREC only.
    bool created = false, shown = false, autoRefresh = false;
    bool paid = false;  // the loaded ad has been paid for as shown
    double refreshDue = std::numeric_limits<double>::infinity();
    AdViewPosition position = AdViewPosition::BottomCenter;
    Engine::Color background{0, 0, 0, 0};
};

struct FullScreenAd {
    bool active = false;
    std::string unit;
    AdFormat format = AdFormat::Interstitial;
    double shownAt = 0;
    double countdown = 0;
    bool rewardGranted = false;
    AdInfo info;
};

const FullScreenAd& CurrentFullScreenAd();
const std::map<std::string, AdUnit>& Units();

// Layout in screen pixels for a screen of w x h.
Engine::Rect ViewRectFor(AdFormat format, AdViewPosition position, int w, int h);
Engine::Rect CardRectFor(int w, int h);
Engine::Rect CloseRectFor(int w, int h);

}  // namespace Platform::Detail
