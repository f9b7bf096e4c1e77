#pragma once

#include <string>
#include <vector>

#include "engine/FieldVisitor.h"

namespace Platform {

// How the ad-network stand-in behaves. The defaults fill every request after a
// short wait, so the game shows working ads offline. All times are real
// (unscaled) seconds: a shown ad pauses the game in a real app, so nothing
// here may hang on game time.
struct AdNetworkSettings {
    float initialiseDelaySeconds = 0.5f;  // from Initialise to the initialised notification
    float loadLatencySeconds = 1.0f;      // from a load request to its loaded / load-failed notification
    float fillRate = 1.0f;                // share of loads that fill: 0 none, 1 all
    std::vector<std::string> failLoadUnits;     // units whose loads always fail
    std::vector<std::string> failDisplayUnits;  // units whose shows always fail to display
    // Full-screen countdowns: interstitial and app-open ads can be closed once
    // theirs has run out; a rewarded ad can be closed at any time but grants
    // its reward only when its countdown has run out.
    float interstitialCountdownSeconds = 5.0f;
    float rewardedCountdownSeconds = 15.0f;
    float appOpenCountdownSeconds = 3.0f;
    // Close full-screen ads by themselves when their countdown ends (unattended runs).
    bool autoClose = false;
    float viewRefreshSeconds = 30.0f;  // banner (always) and MREC (auto-refresh on) reloads while shown
    float viewRetrySeconds = 10.0f;    // a banner or MREC whose load failed tries again after this
    double impressionRevenue = 0.001;  // US dollars reported per paid impression
    std::string networkName = "Stand-in network";
    std::string rewardLabel = "reward";
    int rewardAmount = 1;
    // One JSON line per load request, saying whether it asked for personalised ads.
    std::string requestsFile = "platform/ad_requests.jsonl";

    void BindFields(Engine::FieldVisitor& v) {
        v.Field("initialiseDelaySeconds", initialiseDelaySeconds);
        v.Field("loadLatencySeconds", loadLatencySeconds);
        v.Field("fillRate", fillRate);
        v.Field("failLoadUnits", failLoadUnits);
        v.Field("failDisplayUnits", failDisplayUnits);
        v.Field("interstitialCountdownSeconds", interstitialCountdownSeconds);
        v.Field("rewardedCountdownSeconds", rewardedCountdownSeconds);
        v.Field("appOpenCountdownSeconds", appOpenCountdownSeconds);
        v.Field("autoClose", autoClose);
        v.Field("viewRefreshSeconds", viewRefreshSeconds);
        v.Field("viewRetrySeconds", viewRetrySeconds);
        v.Field("impressionRevenue", impressionRevenue);
        v.Field("networkName", networkName);
        v.Field("rewardLabel", rewardLabel);
        v.Field("rewardAmount", rewardAmount);
        v.Field("requestsFile", requestsFile);
    }
};

}  // namespace Platform
